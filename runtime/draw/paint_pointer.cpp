#include "runtime/draw/paint_pointer.h"

#include <array>

namespace rt::draw {

namespace {

// The arrow, in design pixels from the top-left corner of the tip's design pixel: its
// lines run through the middles of the pixels of a one-pixel outline.
constexpr std::array<DesignPoint, 7> kArrow{{
    {0.5, 0.5}, {0.5, 16.5}, {4.5, 12.5}, {7.5, 18.5}, {10.0, 17.5}, {7.0, 11.5}, {12.5, 11.5},
}};

constexpr Colour kWhite = rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kBlack = rgb(0x00, 0x00, 0x00);

// A ghost lets half of what is below it show through, so the player's own pointer stands out.
constexpr double kGhostOpacity = 0.5;

}  // namespace

Outline pointerOutline(PointerLook look, Point tip, const PixelGrid& grid) {
  const Rect area = pointerArea(tip);
  return {.origin = {static_cast<double>(area.left / kTwipsPerPixel), static_cast<double>(area.top / kTwipsPerPixel)},
          .extent = {kPointerWidthPx, kPointerHeightPx},
          .scale = grid.scale(),
          .points = kArrow,
          .fill = kWhite,
          .line = kBlack,
          .lineWidth = 1,
          .opacity = look == PointerLook::Ghost ? kGhostOpacity : 1};
}

void paintPointers(Canvas& canvas, const PixelGrid& grid, const DrawnPointers& pointers, const DeviceRect& clip) {
  for (const PointerLook look : {PointerLook::Ghost, PointerLook::Watched, PointerLook::Cursor}) {
    const auto& tip = pointers.at(look);
    if (tip && grid.rect(pointerArea(*tip)).intersects(clip)) canvas.outline(pointerOutline(look, *tip, grid));
  }
}

}  // namespace rt::draw
