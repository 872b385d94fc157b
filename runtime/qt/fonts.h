#pragma once

#include <string_view>

#include <QFont>

#include "runtime/design.h"
#include "runtime/draw/paint_form.h"

namespace rt::qt {

// The face the designs name is not shipped on Linux desktops; the proportional IPA
// Gothic face stands in for it. Must run before the first QFont is made.
void installFontSubstitutes();

// The Qt font for a design font. The pixel size follows the points (20 twips to the
// point, 15 twips to the pixel), so text keeps its place in the twip design whatever
// the screen's resolution.
QFont toQFont(const Font& font);
// The Qt font of the face `face` at `pixelSize` logical pixels and `weight`.
QFont toQFont(std::string_view face, int pixelSize, int weight);

using draw::fontPixelSize;

}  // namespace rt::qt
