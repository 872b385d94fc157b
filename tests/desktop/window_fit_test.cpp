// How the window shows the game: at start as large as the whole window fits the screen (up
// to the design size), maximised or full screen as large as fits and centred, always in
// whole steps of 1/40 and under the one pixel rule; the pointer maps back through the same
// scale, and restoring gives the design size back.
#include <cmath>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/draw/fit_scale.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/window_fit.h"
#include "runtime/runtime.h"

namespace {

using rt::qt::WindowView;

constexpr QSize kDesign{657, 477};
constexpr QSize kFrame{8, 34};
constexpr double kRatios[] = {1.0, 1.25, 1.5, 2.0, 3.0};

bool wholeSteps(double scale) {
  const double steps = scale * rt::draw::kScaleSteps;
  return std::abs(steps - std::round(steps)) < 1e-9;
}

bool fits(QSize size, QSize room) { return size.width() <= room.width() && size.height() <= room.height(); }

TEST(WindowViewRule, AtStartTheLargestStepAtWhichTheWholeWindowFits) {
  // Rooms in logical pixels: a 1280 × 800 screen at the ratio, a small one, a large one.
  for (const double dpr : kRatios) {
    for (const QSize room : {QSize(qRound(1280 / dpr), qRound(800 / dpr)), QSize(1024, 768), QSize(500, 300),
                             QSize(3200, 2400)}) {
      const WindowView v = WindowView::atStart(dpr, kDesign, room, kFrame);
      const std::string what = "ratio " + std::to_string(dpr) + ", room " + std::to_string(room.width()) + "x" +
                               std::to_string(room.height());
      EXPECT_TRUE(wholeSteps(v.scale())) << what << ": scale " << v.scale();
      EXPECT_LE(v.scale(), 1.0) << what;
      EXPECT_TRUE(v.origin().isNull()) << what;
      EXPECT_FALSE(v.bordered()) << what;
      const QSize window = v.windowSize(kDesign);
      EXPECT_TRUE(fits(window + kFrame, room)) << what << ": window " << window.width() << "x" << window.height();
      if (v.scale() == 1.0) {
        EXPECT_TRUE(v.plain()) << what;
        EXPECT_EQ(window, kDesign) << what;
      } else {
        // One step more would not fit.
        const WindowView larger(dpr, v.scale() + rt::draw::kLeastScale);
        EXPECT_FALSE(fits(larger.windowSize(kDesign) + kFrame, room)) << what << ": scale " << v.scale();
        // And the window holds the whole game, and a user's size the most design pixels
        // that it shows (several to a window pixel where the scale is small).
        const QSize held = v.designSize(window);
        EXPECT_TRUE(fits(kDesign, held)) << what;
        EXPECT_EQ(v.windowSize(held), window) << what;
        EXPECT_FALSE(fits(v.windowSize(held + QSize(1, 1)), window)) << what;
      }
    }
  }
}

TEST(WindowViewRule, FilledTheLargestStepThatFitsCentred) {
  for (const double dpr : kRatios) {
    for (const QSize window : {QSize(1024, 749), QSize(1280, 800), QSize(640, 400), QSize(700, 1000)}) {
      const WindowView v = WindowView::filling(dpr, kDesign, window);
      const std::string what = "ratio " + std::to_string(dpr) + ", window " + std::to_string(window.width()) + "x" +
                               std::to_string(window.height());
      EXPECT_TRUE(wholeSteps(v.scale())) << what;
      EXPECT_TRUE(v.bordered()) << what;
      const int deviceW = rt::draw::physicalEdge(window.width(), dpr), deviceH = rt::draw::physicalEdge(window.height(), dpr);
      const QRect form = v.deviceRect(QRect(QPoint(0, 0), kDesign));
      EXPECT_GE(form.left(), 0) << what;
      EXPECT_GE(form.top(), 0) << what;
      EXPECT_LE(form.right() + 1, deviceW) << what;
      EXPECT_LE(form.bottom() + 1, deviceH) << what;
      // Centred: the borders on either side differ by a device pixel at most.
      EXPECT_LE(std::abs(form.left() - (deviceW - form.right() - 1)), 1) << what;
      EXPECT_LE(std::abs(form.top() - (deviceH - form.bottom() - 1)), 1) << what;
      const WindowView larger(dpr, v.scale() + rt::draw::kLeastScale);
      const QRect more = larger.deviceRect(QRect(QPoint(0, 0), kDesign));
      EXPECT_TRUE(more.width() > deviceW || more.height() > deviceH) << what << ": scale " << v.scale();
    }
  }
}

TEST(WindowViewRule, ThePointerOnAPixelDrawnForADesignPixelIsThatPixel) {
  // For every view the window shows, the first device pixel of each design pixel, as the
  // window system reports it, maps back to that design pixel; and whatever the window is
  // asked to repaint for some design pixels, once painted, holds them whole.
  for (const double dpr : kRatios) {
    for (const WindowView& v : {WindowView::filling(dpr, kDesign, QSize(1024, 749)),
                                WindowView::atStart(dpr, kDesign, QSize(qRound(1280 / dpr), qRound(800 / dpr)), kFrame),
                                WindowView(dpr, 1.0)}) {
      if (v.ratio() < 1.0) continue;  // below one device pixel a design pixel some have none
      for (int p = 0; p < kDesign.width(); ++p) {
        const int device = v.origin().x() + rt::draw::physicalEdge(p, v.ratio());
        const QPointF pos(device / dpr, (v.origin().y() + rt::draw::physicalEdge(p % kDesign.height(), v.ratio())) / dpr);
        ASSERT_EQ(v.designPixel(pos), QPoint(p, p % kDesign.height())) << "ratio " << v.ratio() << " at " << p;
      }
      for (const QRect damage : {QRect(0, 0, 657, 477), QRect(10, 20, 1, 1), QRect(300, 200, 37, 5), QRect(656, 476, 1, 1)}) {
        QRegion shown;
        for (const QRect& r : v.windowRegion(damage)) {
          const QRect device(QPoint(rt::draw::physicalEdge(r.left(), dpr) - 1, rt::draw::physicalEdge(r.top(), dpr) - 1),
                             QPoint(rt::draw::physicalEdge(r.left() + r.width(), dpr),
                                    rt::draw::physicalEdge(r.top() + r.height(), dpr)));
          shown += v.designWithin(device);
        }
        EXPECT_TRUE(QRegion(damage).subtracted(shown).isEmpty()) << "ratio " << v.ratio();
      }
    }
  }
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FilledWindow : public ::testing::Test {
 protected:
  FilledWindow() {
    host.attach(runtime);
    program.start();
    settle();
  }
  ~FilledWindow() override {
    if (!runtime.ended()) runtime.End();
  }
  std::string screen() const { return runtime.currentForm() ? runtime.currentForm()->name() : "(none)"; }
  // A click where the window draws design pixel (x, y) as the view stands.
  void clickDesign(const WindowView& v, int x, int y) {
    QWidget& w = host.window();
    const QPointF pos((v.origin().x() + rt::draw::physicalEdge(x, v.ratio())) / v.devicePixelRatio(),
                      (v.origin().y() + rt::draw::physicalEdge(y, v.ratio())) / v.devicePixelRatio());
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &e);
    }
    settle();
  }
  void key(int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(&host.window(), &press);
    settle();
  }

  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

TEST_F(FilledWindow, MaximisedTheGameIsShownLargerAndThePointerMapsThroughTheSameScale) {
  QWidget& w = host.window();
  ASSERT_EQ(w.size(), kDesign);
  w.showMaximized();
  settle();
  ASSERT_TRUE(w.windowState() & Qt::WindowMaximized);
  ASSERT_GT(w.width(), kDesign.width());
  const WindowView v = WindowView::filling(w.devicePixelRatio(), kDesign, w.size());
  ASSERT_GT(v.scale(), 1.0);
  // The form keeps its size: the title is no larger for the runtime.
  EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
  EXPECT_EQ(runtime.currentForm()->Height.get(), 7665);
  // On the border around the game the cursor is outside it; on "操作説明" it is there.
  clickDesign(v, -5, 200);
  EXPECT_EQ(screen(), sorori::kTitleScreen);
  EXPECT_FALSE(runtime.cursorInside());
  clickDesign(v, 326, 360);
  ASSERT_EQ(screen(), sorori::kHowToScreen);
  // The how-to pages, maximised, keep their size too, and restored the window is the
  // design size again.
  EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
  w.showNormal();
  settle();
  EXPECT_EQ(w.size(), kDesign);
  for (int page = 1; page <= 8; ++page) clickDesign(WindowView(w.devicePixelRatio(), 1.0), 580, 450);
  EXPECT_EQ(screen(), sorori::kCourseScreen);
  EXPECT_EQ(w.size(), kDesign);
}

TEST_F(FilledWindow, F11GoesFullScreenAndBack) {
  QWidget& w = host.window();
  key(Qt::Key_F11);
  EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_GT(w.width(), kDesign.width());
  const WindowView v = WindowView::filling(w.devicePixelRatio(), kDesign, w.size());
  clickDesign(v, 328, 264);  // "ＳＴＡＲＴ"
  EXPECT_EQ(screen(), sorori::kCourseScreen);
  key(Qt::Key_F11);
  EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(w.size(), kDesign);
  EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
}

}  // namespace
