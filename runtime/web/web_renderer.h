#pragma once

#include "runtime/form.h"
#include "runtime/web/canvas.h"
#include "runtime/web/pixel_grid.h"

namespace rt::web {

// Draws the part `area` (device pixels) of the client area of `form` on `canvas`, as the
// window host draws a form: the form's background, then the visible controls in the
// form's paint order, back to front, each within its rectangle on `grid`:
//   block  its BackColor face in a raised two-line bevel (white and light grey above and
//          left, black and dark grey below and right), the caption centred in the form's
//          font;
//   label  its BackColor rectangle unless transparent, a sunken two-line border if it has
//          one, the caption from the top in the label's font and ForeColor, aligned as
//          designed, kept inside the label (condensed where a line would not fit);
//   image  its picture stretched over the rectangle.
// Controls wholly outside `area` are skipped and nothing is drawn outside it.
void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, const DeviceRect& area);

// The device pixels of the client area of `form`.
DeviceRect clientRect(const Form& form, const PixelGrid& grid);

// Em size in design pixels of a font of `points` points (0: the form's default size):
// 20 twips to the point, 15 twips to the pixel, to the nearest whole pixel, as the window
// host sizes its fonts.
int fontPixelSize(double points);

}  // namespace rt::web
