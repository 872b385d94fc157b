/*
 * Folds every field that equality compares into one hash value, so that equal looks hash alike.
 */
#include "runtime/draw/control_look.h"

#include <functional>

namespace rt::draw {

std::size_t ControlLookHash::operator()(const ControlLook& l) const {
  std::size_t h = std::hash<std::string>{}(l.caption);
  // Each step depends on the hash so far, so the same values mixed in another order give a
  // different result.
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(l.kind));
  mix(static_cast<std::size_t>(l.width) << 20 ^ static_cast<std::size_t>(l.height) << 4 ^
      static_cast<std::size_t>(l.ratio));
  mix(static_cast<std::size_t>(l.back) << 24 ^ l.fore);
  mix(std::hash<std::string>{}(l.face));
  mix(std::hash<double>{}(l.points) ^ static_cast<std::size_t>(l.weight));
  mix(static_cast<std::size_t>(l.alignment) << 2 ^ static_cast<std::size_t>(l.border));
  return h;
}

}  // namespace rt::draw
