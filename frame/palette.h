#pragma once

#include "runtime/colour.h"

namespace sorori {

// The colours the screens and the icon are painted in (&H00BBGGRR&, blue in the high byte).
inline constexpr rt::Colour kBlack = 0x00000000;
inline constexpr rt::Colour kWhite = 0x00FFFFFF;
inline constexpr rt::Colour kRed = 0x000000FF;
inline constexpr rt::Colour kMaroon = 0x00000080;
inline constexpr rt::Colour kBlue = 0x00FF0000;
inline constexpr rt::Colour kNavy = 0x00800000;
inline constexpr rt::Colour kYellow = 0x0000FFFF;
inline constexpr rt::Colour kLightYellow = 0x0080FFFF;  // the S and P marks
inline constexpr rt::Colour kLightGreen = 0x00C0FFC0;   // the ground of every screen

}  // namespace sorori
