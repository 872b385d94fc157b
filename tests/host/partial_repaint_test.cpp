// A window that repaints only the damaged rectangles must end up showing exactly what a
// full repaint shows: every moving block's old and new place is reported, and the
// controls drawn in a partial repaint are all that touch it.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"

namespace {

struct DamageHost : rt::Host {
  QRegion damage;
  void invalidate(rt::Form&, const rt::Rect& r) override { damage += rt::qt::damageRect(r); }
};

int differingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  }
  return n;
}

TEST(PartialRepaint, DamagedAreasAloneKeepTheWindowExactWhileEverythingMoves) {
  DamageHost host;
  sorori::Program program(host);
  rt::Runtime& runtime = program.runtime();
  rt::Form& course = runtime.Load(sorori::kCourseScreen);
  runtime.Show(course);
  QImage shown = rt::qt::renderForm(course);
  host.damage = QRegion();

  // The clock, the gates, both crosses and the sweeper all at once; the S mark goes too.
  for (const char* t : {"Timer1", "Timer2", "Timer4", "Timer6", "Timer8", "Timer12", "Timer18", "Timer20", "Timer24"}) {
    course.control(t).Enabled = true;
  }
  course.control("Command8").Visible = false;
  for (int tick = 1; tick <= 300; ++tick) {
    runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
    ASSERT_FALSE(host.damage.isEmpty()) << "tick " << tick;
    {
      QPainter p(&shown);
      p.setClipRegion(host.damage);
      rt::qt::paintForm(p, course, host.damage.boundingRect());
    }
    host.damage = QRegion();
    if (tick % 25 == 0) {
      EXPECT_EQ(differingPixels(shown, rt::qt::renderForm(course)), 0) << "after tick " << tick;
    }
  }
}

}  // namespace
