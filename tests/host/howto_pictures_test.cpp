#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "tools/howto_pictures/howto_pictures.h"

namespace {

QImage stored(int n) {
  return QImage(QStringLiteral(":/assets/howto%1.png").arg(n)).convertToFormat(QImage::Format_RGB32);
}

// The pictures compiled into the game are what the renderer makes of the course now;
// after a change to the course or the renderer, `cmake --build <dir> --target
// howto-pictures` draws them again.
TEST(HowToPictures, StoredPicturesMatchTheRendererPixelForPixel) {
  for (int n = 1; n <= sorori::kHowToPictureCount; ++n) {
    const QImage want = sorori::renderHowToPicture(n).convertToFormat(QImage::Format_RGB32);
    const QImage got = stored(n);
    ASSERT_EQ(got.size(), QSize(657, 477)) << "howto" << n << ".png";
    ASSERT_EQ(want.size(), got.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < got.height(); ++y) {
      for (int x = 0; x < got.width(); ++x) {
        if (got.pixel(x, y) != want.pixel(x, y)) {
          if (differing++ == 0) first = QPoint(x, y);
        }
      }
    }
    EXPECT_EQ(differing, 0) << "howto" << n << ".png differs first at (" << first.x() << "," << first.y() << ")";
  }
}

// Every outline lies around the control its page points at, as the course stands at load:
// close around a single block or zone, around the centre and all four arms of a cross.
TEST(HowToPictures, EachOutlineSurroundsItsControl) {
  namespace legend = sorori::legend;
  sorori::HeadlessProgram program;
  const rt::Form& course = program.runtime().Load(sorori::kCourseScreen);
  const auto middle = [&](std::string_view name) {
    const rt::Rect b = course.control(name).bounds();
    return std::pair{b.left + b.width / 2, b.top + b.height / 2};
  };
  for (const sorori::HowToOutline& o : sorori::howToOutlines()) {
    SCOPED_TRACE(testing::Message() << "picture " << o.picture << ": " << o.control);
    const rt::Rect& r = o.twips;
    const rt::Rect c = course.control(o.control).bounds();
    if (legend::entryOf(o.control)->role == legend::Role::CrossCentre) {
      const legend::Cross& cross = o.control == legend::kBlueCross.centre ? legend::kBlueCross : legend::kRedCross;
      for (std::string_view part : {cross.centre, cross.arms[0], cross.arms[1], cross.arms[2], cross.arms[3]}) {
        const auto [x, y] = middle(part);
        EXPECT_TRUE(r.contains(x, y)) << part;
      }
    } else {
      constexpr int kNear = 30;
      EXPECT_LE(std::abs(r.left - c.left), kNear);
      EXPECT_LE(std::abs(r.top - c.top), kNear);
      EXPECT_LE(std::abs(r.right() - c.right()), kNear);
      EXPECT_LE(std::abs(r.bottom() - c.bottom()), kNear);
    }
  }
}

TEST(HowToPictures, OutlinesAndTheBlackBlock) {
  const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0), lightYellow = qRgb(255, 255, 0x80);
  struct Probe {
    int picture, x, y;
    QRgb want;
  };
  const Probe probes[] = {
      {1, 17, 391, red},         // S mark outline, top-left corner
      {1, 31, 408, red},         // bottom-right corner: 15 x 18 pixels
      {1, 32, 408, 0},           // just beyond it: not the outline
      {2, 208 + 15, 17 + 374, red},
      {4, 544, 343, red},        // yellow gate outline
      {4, 544 + 16, 343 + 49, red},
      {5, 626, 314, black},      // the black block's face
      {5, 624, 312, red},        // its outline
      {6, 626, 314, lightYellow},
      {6, 244, 20, red},         // blue cross outline
      {7, 626, 314, lightYellow},
      {7, 416 + 24, 160 + 24, red},  // E mark outline
      {8, 626, 314, lightYellow},
  };
  for (const Probe& p : probes) {
    const QImage img = stored(p.picture);
    if (p.want == 0) {
      EXPECT_NE(img.pixel(p.x, p.y), red) << "picture " << p.picture << " (" << p.x << "," << p.y << ")";
    } else {
      EXPECT_EQ(img.pixel(p.x, p.y), p.want) << "picture " << p.picture << " (" << p.x << "," << p.y << ")";
    }
  }
}

}  // namespace
