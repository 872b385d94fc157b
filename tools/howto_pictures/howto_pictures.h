#pragma once

#include <QImage>

namespace sorori {

inline constexpr int kHowToPictureCount = 8;

// How-to picture `number` (1 to 8): the course screen as it is loaded, 657 x 477
// pixels, with the page's red outlines. Pictures 6 to 8 show the black block already
// turned into a P mark. Needs a QGuiApplication (fonts).
QImage renderHowToPicture(int number);

}  // namespace sorori
