// One rule between physical and logical pixels at every device pixel ratio: a physical
// pixel drawn as part of a block is a touch of that block, one drawn as path is not.
#include "runtime/draw/pixel_grid.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/runtime.h"

namespace {

using rt::draw::logicalOfPhysical;
using rt::draw::logicalOfPosition;
using rt::draw::physicalEdge;

constexpr double kRatios[] = {1.0, 1.25, 1.5, 2.0, 3.0};

TEST(PixelRule, EdgesAndPixelsAgree) {
  for (const double r : kRatios) {
    for (int p = -10; p < 2000; ++p) {
      const int x = logicalOfPhysical(p, r);
      // p lies between the first physical pixel of its logical pixel and the next one's.
      ASSERT_LE(physicalEdge(x, r), p) << "ratio " << r << " pixel " << p;
      ASSERT_GT(physicalEdge(x + 1, r), p) << "ratio " << r << " pixel " << p;
    }
    // Every logical pixel gets whole physical pixels, as many as the ratio on average.
    EXPECT_EQ(physicalEdge(657, r) - physicalEdge(0, r), static_cast<int>(std::lround(657 * r - 0.0001))) << r;
    for (int x = 0; x < 657; ++x) ASSERT_GE(physicalEdge(x + 1, r) - physicalEdge(x, r), 1) << r;
  }
  EXPECT_EQ(physicalEdge(5, 1.0), 5);
  EXPECT_EQ(logicalOfPhysical(5, 1.0), 5);
}

TEST(PixelRule, ReportedPositions) {
  // Whole positions (Qt's X11 plugin rounds the physical position) stand for themselves;
  // fractional ones are exact, the physical pixel under them decides.
  const struct {
    double pos, ratio;
    int logical;
  } cases[] = {
      {20.7, 1.0, 20},  {20.0, 1.0, 20},  {7.0, 1.5, 7},          {10.0 / 1.5, 1.5, 7},
      {11.0 / 1.5, 1.5, 7}, {12.0 / 1.5, 1.5, 8}, {6.5, 2.0, 7},   {6.25, 2.0, 6},
      {-0.4, 1.0, -1},  {3.0, 1.25, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(logicalOfPosition(c.pos, c.ratio), c.logical) << c.pos << " at " << c.ratio;
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void send(QWidget& w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// Walks physical pixels across the course's walls in the window at its device pixel
// ratio (the test runs once per ratio, set by QT_SCALE_FACTOR): the pixel the window
// shows against the control the runtime finds where the host put the cursor, for both
// ways a window system may report the pointer on that pixel.
TEST(PixelRuleWindow, DrawnIsHitAcrossBlockEdges) {
  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
  host.attach(runtime);
  program.start();
  settle();
  QWidget& w = host.window();
  for (const QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    send(w, t, QPointF(300, 262));  // "ＳＴＡＲＴ"
  }
  settle();
  ASSERT_EQ(runtime.currentForm()->name(), sorori::kCourseScreen);
  const rt::Form& course = *runtime.currentForm();
  const double r = w.devicePixelRatio();
  const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.width(), static_cast<int>(std::lround(657 * r)));
  const QRgb background = qRgb(0xC0, 0xFF, 0xC0);
  int blocks = 0, path = 0;
  // Rows through the left maze and the upper area, columns down the maze and the lower
  // lanes; none crosses the S mark, so the run never starts and a wall is no miss.
  for (const bool across : {true, false}) {
    for (const int line : across ? std::vector<int>{200, 101, 330} : std::vector<int>{100, 313}) {
      const int fixed = physicalEdge(line, r);
      // Down to the course's bottom wall, above the TIME box and its text.
      const int length = across ? img.width() : physicalEdge(410, r);
      for (int p = 0; p < length; ++p) {
        const int px = across ? p : fixed, py = across ? fixed : p;
        const bool drawnAsBlock = img.pixel(px, py) != background;
        for (const bool rounded : {true, false}) {
          // Qt's X11 plugin reports round(p / r); an exact plugin reports p / r.
          const QPointF pos = rounded ? QPointF(std::round(px / r), std::round(py / r)) : QPointF(px / r, py / r);
          send(w, QEvent::MouseMove, pos);
          const rt::Control* hit = course.hitTest(runtime.cursorX(), runtime.cursorY());
          const bool hitBlock = hit && hit->kind() == rt::ControlKind::Block;
          ASSERT_EQ(drawnAsBlock, hitBlock) << "ratio " << r << ": physical (" << px << ", " << py << "), cursor ("
                                            << runtime.cursorX() << ", " << runtime.cursorY() << ") twips, "
                                            << (rounded ? "rounded" : "exact") << ", hit "
                                            << (hit ? hit->name() : std::string("background"));
        }
        (drawnAsBlock ? blocks : path) += 1;
      }
    }
  }
  EXPECT_EQ(runtime.currentForm()->name(), sorori::kCourseScreen);
  EXPECT_GT(blocks, 300);
  EXPECT_GT(path, 300);
}

}  // namespace
