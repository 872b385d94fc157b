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

// What each page's caption points at: the control of the course, and the outline drawn
// around it, in twips of the client area.
constexpr std::array kOutlines{
    HowToOutline{1, legend::kSMark, {255, 5865, 225, 270}},
    HowToOutline{2, legend::kRightBarZone, {3120, 255, 240, 5625}},
    HowToOutline{3, legend::kLeftBarZone, {2895, 255, 210, 5610}},
    HowToOutline{4, legend::kFirstPMark, {3360, 5640, 240, 240}},
    HowToOutline{4, legend::kGates[0].block, {4560, 5160, 255, 735}},
    HowToOutline{4, legend::kGates[1].block, {6240, 5160, 255, 735}},
    HowToOutline{4, legend::kGates[2].block, {8160, 5145, 255, 750}},
    HowToOutline{5, legend::kSecondPMark, {5265, 5625, 255, 255}},
    HowToOutline{5, legend::kBlackBlock, {9360, 4680, 255, 255}},
    HowToOutline{6, legend::kBlueCross.centre, {3660, 300, 3150, 3180}},  // the whole cross
    HowToOutline{6, legend::kRedCross.centre, {6375, 1455, 3180, 3180}},
    HowToOutline{6, legend::kBlackBlock, {9360, 4680, 255, 255}},  // now the third P mark
    HowToOutline{7, legend::kEMark, {6240, 2400, 375, 375}},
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

std::span<const HowToOutline> howToOutlines() { return kOutlines; }

QImage renderHowToPicture(int number) {
  if (number < 1 || number > kHowToPictureCount) throw std::out_of_range("no how-to picture " + std::to_string(number));
  HeadlessProgram program;
  rt::Form& course = program.runtime().Load(kCourseScreen);
  if (number >= 6) {
    if (rt::Control* black = course.findControl(legend::kBlackBlock)) black->BackColor = kLightYellow;
  }
  QImage img = rt::qt::renderForm(course);
  QPainter p(&img);
  for (const HowToOutline& o : kOutlines) {
    if (o.picture == number) drawOutline(p, o.twips);
  }
  p.end();
  return img;
}

}  // namespace sorori
