/*
 * Turns pointer moves into twip areas to repaint, by remembering one optional tip per look and
 * comparing each new tip with it.
 */
#include "runtime/drawn_pointers.h"

#include "runtime/runtime.h"

namespace rt {

namespace {

// The twip of the first design pixel at or below `twips` (a tip is never left of 0).
int designPixelStart(int twips) { return (twips >= 0 ? twips : twips - kTwipsPerPixel + 1) / kTwipsPerPixel * kTwipsPerPixel; }

}  // namespace

Rect pointerArea(Point tip) {
  // A tip at x = 100 gives left 90 and width 210, since the area starts on a whole design pixel.
  return {designPixelStart(tip.x), designPixelStart(tip.y), kPointerWidthPx * kTwipsPerPixel,
          kPointerHeightPx * kTwipsPerPixel};
}

std::optional<Point> cursorOf(const Runtime& runtime) {
  if (!runtime.cursorInside()) return std::nullopt;
  return Point{runtime.cursorX(), runtime.cursorY()};
}

std::vector<Rect> DrawnPointers::place(PointerLook look, std::optional<Point> at) {
  std::optional<Point>& was = at_[static_cast<std::size_t>(look)];
  // Two empty optionals compare equal, so removing a pointer that is not drawn yields no areas.
  if (was == at) return {};
  std::vector<Rect> areas;
  if (was) areas.push_back(pointerArea(*was));
  if (at) areas.push_back(pointerArea(*at));
  // `was` refers into at_, so the old area has to be taken before this overwrites it.
  was = at;
  return areas;
}

std::vector<Rect> DrawnPointers::clear() {
  std::vector<Rect> areas;
  for (std::size_t i = 0; i < kPointerLooks; ++i) {
    for (const Rect& r : place(static_cast<PointerLook>(i), std::nullopt)) areas.push_back(r);
  }
  return areas;
}

bool DrawnPointers::any() const {
  for (const auto& at : at_) {
    if (at) return true;
  }
  return false;
}

}  // namespace rt
