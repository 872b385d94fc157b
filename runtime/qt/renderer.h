#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include "runtime/colour.h"
#include "runtime/drawn_pointers.h"
#include "runtime/form.h"
#include "runtime/geometry.h"

class QPainter;

namespace rt::qt {

class ControlImages;

// Draws the client area of `form` in logical pixels (twips / 15) with the runtime's one
// renderer (runtime/draw) on a QtCanvas: the form's background, then the visible
// controls in the form's paint order, back to front.
// Works on any paint device (a window, a QImage of any device pixel ratio).
void paintForm(QPainter& painter, const Form& form);
// The same, for a repaint of `area` only (logical pixels): controls that touch none of its
// rectangles are skipped, so a moving gate costs the few controls around it, not the
// whole form, and a repaint of both crosses nothing between them. The painter's clip is
// the caller's. With `images`, blocks and labels with text or a border are drawn once per
// look and copied from then on, wherever one device pixel stands for one logical pixel
// (elsewhere everything is drawn in place); the pixels are the same as drawn in place.
// Over the form come the drawn `pointers`, if any.
void paintForm(QPainter& painter, const Form& form, const QRegion& area, ControlImages* images = nullptr,
               const DrawnPointers* pointers = nullptr);
void paintForm(QPainter& painter, const Form& form, const QRect& area);

// The client area of `form` rendered into a new image of `devicePixelRatio` device
// pixels per logical pixel.
QImage renderForm(const Form& form, qreal devicePixelRatio = 1.0);

// Pixel rectangle of a twip rectangle as drawn: both edges rounded to the nearest
// pixel, so neighbouring controls meet without gap or overlap.
QRect pixelRect(const Rect& twips);

// Pixel rectangle that surely holds everything drawn for a twip rectangle: edges
// rounded outward plus one pixel of margin.
QRect damageRect(const Rect& twips);

// &H00BBGGRR& as a QColor.
inline QColor toQColor(Colour c) {
  return {static_cast<int>(redOf(c)), static_cast<int>(greenOf(c)), static_cast<int>(blueOf(c))};
}

// A picture held as pixels (the window icon) as an image; an empty image otherwise.
QImage pictureImage(const Picture& picture);

}  // namespace rt::qt
