// Blocks and labels copied from images drawn once per look must show exactly the pixels
// drawn in place: on every screen, at whole device pixel ratios, while everything moves
// across twip positions that round differently, and after the changes that give a control
// a new look (caption, colour) or the window a new ratio.
#include <string>
#include <string_view>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/control_images.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"

namespace {

struct DamageHost : rt::Host {
  QRegion damage;
  void invalidate(rt::Form&, const rt::Rect& r) override { damage += rt::qt::damageRect(r); }
};

// The form drawn whole through `images` onto an image of `dpr`.
QImage paintedThrough(rt::qt::ControlImages& images, const rt::Form& form, qreal dpr) {
  QImage img = rt::qt::renderForm(form, dpr);
  // At ratio 1 anything left undrawn shows; at other ratios the pixel rule leaves the
  // device pixels past the last logical one to the background laid first, as renderForm
  // and the window do.
  img.fill(dpr == 1.0 ? QColor(Qt::magenta) : rt::qt::toQColor(form.BackColor));
  QPainter p(&img);
  rt::qt::paintForm(p, form, QRegion(), &images);
  return img;
}

// Device pixels where `a` and `b` differ.
int differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row);
  return n;
}

class ControlImages : public ::testing::Test {
 protected:
  rt::Form& show(std::string_view screen) {
    rt::Form& f = runtime.Load(screen);
    runtime.Show(f);
    return f;
  }
  DamageHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

TEST_F(ControlImages, CopiesMatchDrawingInPlaceOnEveryScreen) {
  rt::qt::ControlImages images;
  for (const std::string_view screen :
       {sorori::kTitleScreen, sorori::kHowToScreen, sorori::kCourseScreen, sorori::kGameOverScreen,
        sorori::kClearScreen}) {
    const rt::Form& form = runtime.Load(screen);
    for (const qreal dpr : {1.0, 2.0}) {
      // The first paint draws in place, the second draws the images, the third only
      // copies them.
      for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_EQ(differing(paintedThrough(images, form, dpr), rt::qt::renderForm(form, dpr)), 0)
            << screen << " at ratio " << dpr << ", pass " << pass;
      }
    }
  }
  EXPECT_GT(images.count(), 0u);
}

// The window's path: every step's damage repainted through the images, at ratio 1 and 2,
// with the clock, the gates, both crosses and the sweeper moving.
TEST_F(ControlImages, PartialRepaintsThroughImagesStayExactWhileEverythingMoves) {
  rt::Form& course = show(sorori::kCourseScreen);
  rt::qt::ControlImages images;
  QImage shown[2] = {rt::qt::renderForm(course, 1.0), rt::qt::renderForm(course, 2.0)};
  for (const char* t : {"Timer1", "Timer2", "Timer4", "Timer6", "Timer8", "Timer12", "Timer18", "Timer20", "Timer24"}) {
    course.control(t).Enabled = true;
  }
  host.damage = QRegion();
  for (int tick = 1; tick <= 240; ++tick) {
    runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
    for (QImage& img : shown) {
      QPainter p(&img);
      p.setClipRegion(host.damage);
      rt::qt::paintForm(p, course, host.damage, &images);
    }
    host.damage = QRegion();
    if (tick % 40 == 0) {
      for (QImage& img : shown) {
        EXPECT_EQ(differing(img, rt::qt::renderForm(course, img.devicePixelRatio())), 0)
            << "ratio " << img.devicePixelRatio() << " after tick " << tick;
      }
    }
  }
}

// Each row changes what a control or the window looks like after its images were drawn;
// the next paint through the same images must show the change.
TEST_F(ControlImages, ANewCaptionColourOrRatioIsNeverShownFromAnOldImage) {
  struct Row {
    const char* what;
    qreal before, after;  // device pixel ratio of the paint before and after the change
    void (*change)(rt::Form& course);
  };
  const Row rows[] = {
      {"the TIME box counts a second", 1, 1, [](rt::Form& f) { f.control("Label8").Caption = "1"; }},
      {"the TIME box at ratio 2", 2, 2, [](rt::Form& f) { f.control("Label8").Caption = "59"; }},
      {"the black block turns light yellow", 1, 1, [](rt::Form& f) { f.control("Command7").BackColor = 0x0080FFFF; }},
      {"a block's letter changes", 2, 2, [](rt::Form& f) { f.control("Command20").Caption = "S"; }},
      {"a label's text colour changes", 1, 1, [](rt::Form& f) { f.control("Label7").ForeColor = 0x000000FF; }},
      {"the window moves to a screen of ratio 2", 1, 2, [](rt::Form&) {}},
      {"and back to ratio 1", 2, 1, [](rt::Form&) {}},
  };
  rt::Form* previous = nullptr;
  for (const Row& row : rows) {
    rt::Form& course = runtime.Load(sorori::kCourseScreen);  // a fresh one for each row
    if (previous) runtime.Unload(*previous);
    previous = &course;
    rt::qt::ControlImages images;
    paintedThrough(images, course, row.before);
    row.change(course);
    EXPECT_EQ(differing(paintedThrough(images, course, row.after), rt::qt::renderForm(course, row.after)), 0)
        << row.what;
  }
}

// A look is kept once it is shown again; the clock, whose caption is new every second,
// keeps no image for any of its seconds however long a run lasts, and still shows each.
TEST_F(ControlImages, TheClockCountingItsSecondsKeepsNoImagePerSecond) {
  rt::Form& course = runtime.Load(sorori::kCourseScreen);
  rt::qt::ControlImages images;
  paintedThrough(images, course, 1.0);
  paintedThrough(images, course, 1.0);
  const std::size_t count = images.count(), bytes = images.bytes();
  ASSERT_GT(count, 0u);
  for (int second = 1; second <= 600; ++second) {
    course.control("Label8").Caption = std::to_string(second);
    const QImage shown = paintedThrough(images, course, 1.0);
    if (second % 100 == 0) {
      EXPECT_EQ(differing(shown, rt::qt::renderForm(course, 1.0)), 0) << second;
    }
  }
  EXPECT_EQ(images.count(), count);
  EXPECT_EQ(images.bytes(), bytes);
}

// Images beyond the budget are dropped and drawn again: the pixels stay the same.
TEST_F(ControlImages, ASmallBudgetDropsImagesAndKeepsThePixels) {
  const rt::Form& course = runtime.Load(sorori::kCourseScreen);
  rt::qt::ControlImages images(64u << 10);
  for (int pass = 1; pass <= 2; ++pass) {
    EXPECT_EQ(differing(paintedThrough(images, course, 2.0), rt::qt::renderForm(course, 2.0)), 0) << pass;
    EXPECT_LE(images.bytes(), 64u << 10);
  }
}

}  // namespace
