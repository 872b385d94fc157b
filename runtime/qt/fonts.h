#pragma once

#include <QFont>

#include "runtime/design.h"

namespace rt::qt {

// The face the designs name is not shipped on Linux desktops; the proportional IPA
// Gothic face stands in for it. Must run before the first QFont is made.
void installFontSubstitutes();

// The Qt font for a design font. The pixel size follows the points (20 twips to the
// point, 15 twips to the pixel), so text keeps its place in the twip design whatever
// the screen's resolution.
QFont toQFont(const Font& font);

// Pixel size of a font of `points` points.
int fontPixelSize(double points);

// Pixel size of a design font; one that names no size is 9 points.
int fontPixelSize(const Font& font);

}  // namespace rt::qt
