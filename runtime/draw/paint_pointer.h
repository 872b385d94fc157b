#pragma once

#include "runtime/draw/canvas.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/drawn_pointers.h"

namespace rt::draw {

// The arrow of a pointer of `look` with its tip at `tip`: a white arrow lined in black,
// standing on the top-left corner of the design pixel of its tip, one design pixel for
// one pixel of the arrow; a ghost's half through. It stays within pointerArea(tip).
Outline pointerOutline(PointerLook look, Point tip, const PixelGrid& grid);

// Draws the pointers of `pointers` over what is drawn within `clip` (device pixels): the
// ghost lowest, the game's own cursor on top.
void paintPointers(Canvas& canvas, const PixelGrid& grid, const DrawnPointers& pointers, const DeviceRect& clip);

}  // namespace rt::draw
