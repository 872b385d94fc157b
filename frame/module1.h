#pragma once

#include <cstdint>

namespace sorori {

// The program's shared data: the only value that outlives a screen.
struct Module1Data {
  // Whole seconds of the current (or last) run; written by the course clock, read by the
  // clear screen.
  std::int32_t ElapsedSeconds = 0;
};

extern Module1Data Module1;

}  // namespace sorori
