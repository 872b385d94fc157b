#include "window_icon.h"

#include <array>

#include "frame/palette.h"

namespace sorori {

namespace {

struct Patch {
  int col0, col1, row0, row1;  // pixel ranges, both ends included
  rt::Colour colour;           // &H00BBGGRR&
};

// Painted in this order; later patches lie over earlier ones (the letter over its square).
constexpr std::array kPatches{
    Patch{9, 16, 0, 7, kBlue},       // blue cross, top arm
    Patch{0, 7, 9, 16, kBlue},       // left arm
    Patch{8, 17, 8, 17, kNavy},      // centre
    Patch{18, 25, 9, 16, kBlue},     // right arm
    Patch{9, 16, 18, 25, kBlue},     // bottom arm
    Patch{20, 27, 19, 27, kYellow},  // E mark square
    Patch{22, 22, 21, 25, kBlack},   // E: upright stroke
    Patch{22, 25, 21, 21, kBlack},   // E: top bar
    Patch{22, 24, 23, 23, kBlack},   // E: middle bar
    Patch{22, 25, 25, 25, kBlack},   // E: bottom bar
    Patch{31, 38, 22, 29, kRed},     // red cross, top arm
    Patch{22, 29, 31, 38, kRed},     // left arm
    Patch{30, 39, 30, 39, kMaroon},  // centre
    Patch{40, 47, 31, 38, kRed},     // right arm
    Patch{31, 38, 40, 47, kRed},     // bottom arm
};

}  // namespace

rt::Picture windowIcon() {
  constexpr int kSize = 48;
  rt::Picture p;
  p.width = kSize;
  p.height = kSize;
  p.argb.assign(kSize * kSize, 0u);  // transparent
  for (const Patch& patch : kPatches) {
    const std::uint32_t argb = 0xFF000000u | (rt::redOf(patch.colour) << 16) | (rt::greenOf(patch.colour) << 8) |
                               rt::blueOf(patch.colour);
    for (int y = patch.row0; y <= patch.row1; ++y) {
      for (int x = patch.col0; x <= patch.col1; ++x) p.argb[static_cast<std::size_t>(y * kSize + x)] = argb;
    }
  }
  return p;
}

}  // namespace sorori
