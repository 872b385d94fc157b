#pragma once

#include "runtime/draw/canvas.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/drawn_pointers.h"
#include "runtime/picture.h"

namespace rt::draw {

// A pointer as drawn: an arrow with its tip on the pointer's point, as pixels over the
// device pixels `at`.
struct PointerPicture {
  DeviceRect at;
  Picture picture;
};

// The arrow of a pointer of `look` with its tip at `tip`, under the pixel rule: a device
// pixel of the arrow's area is the arrow's where the twip it stands for lies inside the
// arrow's outline or within half a design pixel of it; black near the outline, white
// inside it; a ghost's at half opacity. At every ratio the arrow covers the same twips.
PointerPicture pointerPicture(PointerLook look, Point tip, const PixelGrid& grid);

// Draws the pointers of `pointers` over what is drawn within `clip` (device pixels): the
// ghost lowest, the game's own cursor on top.
void paintPointers(Canvas& canvas, const PixelGrid& grid, const DrawnPointers& pointers, const DeviceRect& clip);

}  // namespace rt::draw
