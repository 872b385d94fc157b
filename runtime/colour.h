#pragma once

#include <cstdint>
#include <string>

namespace rt {

// A colour as the forms store it: &H00BBGGRR&, blue in the high byte.
using Colour = std::uint32_t;

constexpr Colour rgb(unsigned r, unsigned g, unsigned b) { return (b << 16) | (g << 8) | r; }
constexpr unsigned redOf(Colour c) { return c & 0xFFu; }
constexpr unsigned greenOf(Colour c) { return (c >> 8) & 0xFFu; }
constexpr unsigned blueOf(Colour c) { return (c >> 16) & 0xFFu; }

// "&H00BBGGRR&", eight upper-case hex digits.
std::string formatColour(Colour c);

}  // namespace rt
