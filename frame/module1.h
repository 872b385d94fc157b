#pragma once

#include <cstdint>

namespace sorori {

// The program's shared data: the only value that outlives a screen. Each program owns one
// and hands it to the screens that use it; two programs in one process never share it.
struct Module1Data {
  // Whole seconds of the current (or last) run; written by the course clock, read by the
  // clear screen.
  std::int32_t ElapsedSeconds = 0;
};

}  // namespace sorori
