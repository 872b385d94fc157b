#pragma once

#include <span>
#include <string_view>

#include <QImage>

#include "runtime/geometry.h"

namespace sorori {

inline constexpr int kHowToPictureCount = 8;

// A red outline of a how-to picture: what the page's caption points at.
struct HowToOutline {
  int picture;               // 1 to 8
  std::string_view control;  // the course control it outlines, by runtime name
  rt::Rect twips;            // the outline, in twips of the client area
};
std::span<const HowToOutline> howToOutlines();

// How-to picture `number` (1 to 8): the course screen as it is loaded, 657 x 477
// pixels, with the page's red outlines. Pictures 6 to 8 show the black block already
// turned into a P mark. Needs a QGuiApplication (fonts).
QImage renderHowToPicture(int number);

}  // namespace sorori
