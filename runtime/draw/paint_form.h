#pragma once

#include <span>

#include "runtime/design.h"
#include "runtime/draw/canvas.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/drawn_pointers.h"
#include "runtime/form.h"

namespace rt::draw {

// Draws the part `area` (device pixels) of the client area of `form` on `canvas`: the
// form's background where `area` meets the client area, then the visible controls in the
// form's paint order, back to front, each within its rectangle on `grid`:
//   block  its BackColor face in a raised two-line bevel (white and light grey above and
//          left, black and dark grey below and right), the caption centred in the form's
//          font;
//   label  its BackColor rectangle unless transparent, a sunken two-line border if it has
//          one, the caption from the top in the label's font and ForeColor, aligned as
//          designed, kept inside the label (condensed where a line would not fit);
//   image  its picture stretched over the rectangle.
// Controls wholly outside `area` are skipped and nothing is drawn outside it. Blocks and
// opaque labels with more to them than a flat fill are offered to the canvas as looks
// (Canvas::copyLook) before they are drawn in place. Over the controls come the drawn
// `pointers` (runtime/draw/paint_pointer.h).
void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, const DeviceRect& area,
               const DrawnPointers& pointers = {});

// How an area of several rectangles is drawn.
enum class Pieces {
  Each,      // rectangle by rectangle, each clipped to itself
  Together,  // in one go, clipped to the rectangle around them all: the controls that
             // touch any of them, for a canvas clipped to them already
};

// The same for an area of several rectangles, the controls found once for all of them.
void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, std::span<const DeviceRect> area,
               Pieces pieces, const DrawnPointers& pointers = {});

// The device pixels of the client area of `form`.
DeviceRect clientRect(const Form& form, const PixelGrid& grid);

// The stretch (percent) at which every line of `run` fits the width of its box on
// `canvas`: 100 where the widest line fits as it is; otherwise the largest whole percent
// that fits, never below half width. The designs size their boxes for the Windows face;
// the stand-in face runs a little wider on some Latin text, and a line cut off at the box
// edge would lose its last letter. The height and place of the text stay as they are.
int fittingStretch(Canvas& canvas, const TextRun& run);

// Em size in design pixels of a font of `points` points: 20 twips to the point, 15 twips
// to the pixel, to the nearest whole pixel, at least 1.
int fontPixelSize(double points);
// Em size in design pixels of a design font; one that names no size is 9 points.
int fontPixelSize(const Font& font);

}  // namespace rt::draw
