#include "tools/howto_pictures/howto_pictures.h"

#include <array>
#include <stdexcept>

#include <QPainter>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/palette.h"
#include "frame/screen_flow.h"
#include "runtime/qt/renderer.h"

namespace sorori {

namespace {

struct Outline {
  int picture;
  rt::Rect twips;
};

// What each page's caption points at, in twips of the client area.
constexpr std::array kOutlines{
    Outline{1, {255, 5865, 225, 270}},    // S mark
    Outline{2, {3120, 255, 240, 5625}},   // right half of the bar corridor
    Outline{3, {2895, 255, 210, 5610}},   // left half of the bar corridor
    Outline{4, {3360, 5640, 240, 240}},   // first P mark
    Outline{4, {4560, 5160, 255, 735}},   // red gate
    Outline{4, {6240, 5160, 255, 735}},   // blue gate
    Outline{4, {8160, 5145, 255, 750}},   // yellow gate
    Outline{5, {5265, 5625, 255, 255}},   // second P mark
    Outline{5, {9360, 4680, 255, 255}},   // black block
    Outline{6, {3660, 300, 3150, 3180}},  // blue cross
    Outline{6, {6375, 1455, 3180, 3180}}, // red cross
    Outline{6, {9360, 4680, 255, 255}},   // the P mark the black block has become
    Outline{7, {6240, 2400, 375, 375}},   // E mark
};

const QColor kOutlineRed(0xFF, 0x00, 0x00);

// A one-pixel outline: a W x H twip rectangle covers W/15 x H/15 pixels, its border
// lying on the outermost of them.
void drawOutline(QPainter& p, const rt::Rect& t) {
  const int x = t.left / rt::kTwipsPerPixel, y = t.top / rt::kTwipsPerPixel;
  const int w = t.width / rt::kTwipsPerPixel, h = t.height / rt::kTwipsPerPixel;
  p.fillRect(QRect(x, y, w, 1), kOutlineRed);
  p.fillRect(QRect(x, y + h - 1, w, 1), kOutlineRed);
  p.fillRect(QRect(x, y, 1, h), kOutlineRed);
  p.fillRect(QRect(x + w - 1, y, 1, h), kOutlineRed);
}

}  // namespace

QImage renderHowToPicture(int number) {
  if (number < 1 || number > kHowToPictureCount) throw std::out_of_range("no how-to picture " + std::to_string(number));
  HeadlessProgram program;
  rt::Form& course = program.runtime().Load(kCourseScreen);
  if (number >= 6) {
    if (rt::Control* black = course.findControl(legend::kBlackBlock)) black->BackColor = kLightYellow;
  }
  QImage img = rt::qt::renderForm(course);
  QPainter p(&img);
  for (const Outline& o : kOutlines) {
    if (o.picture == number) drawOutline(p, o.twips);
  }
  p.end();
  return img;
}

}  // namespace sorori
