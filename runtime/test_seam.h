#pragma once

#include <cstdint>
#include <optional>

namespace rt {

class Control;
class Runtime;

// What the runtime's tests look at inside it, and nothing else needs.
struct RuntimeSeam {
  // When `timer` ticks next, if it runs.
  static std::optional<std::int64_t> deadline(const Runtime& runtime, const Control& timer);
};

}  // namespace rt
