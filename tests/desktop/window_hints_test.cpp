// The window's size hints follow the screen on view: the four screens with the size rule
// take their design size and no less, and more only as the window manager maximises them
// (a resize it lets through anyway snaps back), the how-to pages any size; the same
// window throughout.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/runtime.h"

namespace {

constexpr QSize kDesign{657, 477};

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void click(QWidget& w, QPointF pos) {
  for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
  }
}

class WindowHints : public ::testing::Test {
 protected:
  WindowHints() {
    host.attach(runtime);
    program.start();
    settle();
  }
  ~WindowHints() override {
    if (!runtime.ended()) runtime.End();
  }
  std::string screen() const { return runtime.currentForm() ? runtime.currentForm()->name() : "(none)"; }
  void expectFixed(const char* where) {
    const QWidget& w = host.window();
    EXPECT_EQ(w.minimumSize(), kDesign) << where;
    EXPECT_EQ(w.maximumSize(), host.sizeBound()) << where;
    EXPECT_EQ(w.size(), kDesign) << where;
  }

  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

TEST_F(WindowHints, FixedOnTheSizeRuleScreensResizableOnTheHowToInPlace) {
  QWidget& w = host.window();
  const WId id = w.winId();
  expectFixed("title");

  click(w, QPointF(300, 360));  // "操作説明"
  settle();
  ASSERT_EQ(screen(), sorori::kHowToScreen);
  EXPECT_EQ(w.winId(), id);
  EXPECT_LT(w.minimumWidth(), kDesign.width());
  EXPECT_LT(w.minimumHeight(), kDesign.height());
  // Up to the bound the host keeps for its screen, larger than the design.
  EXPECT_EQ(w.maximumSize(), host.sizeBound());
  EXPECT_GT(w.maximumWidth(), kDesign.width());
  EXPECT_GT(w.maximumHeight(), kDesign.height());
  const QSize larger = kDesign + QSize(40, 30);
  w.resize(larger);
  settle();
  EXPECT_EQ(w.size(), larger);

  for (int page = 1; page <= 8; ++page) click(w, QPointF(580, 450));  // "次へ" ... "スタート"
  settle();
  ASSERT_EQ(screen(), sorori::kCourseScreen);
  EXPECT_EQ(w.winId(), id);
  expectFixed("course after the how-to");

  click(w, QPointF(200, 430));  // bare background: a miss
  settle();
  ASSERT_EQ(screen(), sorori::kGameOverScreen);
  expectFixed("game over");
}

TEST_F(WindowHints, TheSizeRuleStillAnswersAResizeThatArrivesAnyway) {
  // A window system that ignores the hints resizes the window all the same; the title's
  // size rule brings it back, larger or smaller.
  QWidget& w = host.window();
  for (const QSize given : {QSize(800, 600), QSize(500, 400), QSize(657, 300)}) {
    QResizeEvent e(given, w.size());
    QCoreApplication::sendEvent(&w, &e);
    settle();
    EXPECT_EQ(w.size(), kDesign) << given.width() << "x" << given.height();
    EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
    EXPECT_EQ(runtime.currentForm()->Height.get(), 7665);
  }
  expectFixed("title after the resizes");
}

// A window system may report a resize while the game is still answering the last one: Qt
// sends the window its own resize from inside the size rule, and some window systems slip
// an older size in first. On a clock that has moved on meanwhile (a loaded machine), a
// title tick falls due between the two reports; the late report waits for the size rule
// to finish and is then taken at the window's size by then.
class ResizeDuringTheSizeRule : public ::testing::Test {
 protected:
  ResizeDuringTheSizeRule() {
    host.attach(runtime);
    program.start();
    settle();
  }
  ~ResizeDuringTheSizeRule() override {
    runtime.unobserve(resizes);
    if (!runtime.ended()) runtime.End();
  }

  struct Resizes : rt::Observer {
    void input(const rt::Input& in) override {
      if (in.kind == rt::Input::Kind::Resize) ++count;
    }
    int count = 0;
  } resizes;

  // Real time in nanoseconds: still unless `running`, then 20 ms on at every reading.
  std::int64_t clockNs = 0;
  bool running = false;
  rt::qt::QtHost host{[this] { return running ? clockNs += 20'000'000 : clockNs; }};
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

// Once armed, slips a resize to `stale` in front of the second resize the window gets: the
// first is the user's, the second the window's own, from inside the size rule.
class StaleResize : public QObject {
 public:
  StaleResize(QWidget& w, QSize stale) : w_(w), stale_(stale) { w.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize && armed && ++seen_ == 2) {
      armed = false;
      seen_ = 0;
      QResizeEvent older(stale_, w_.size());
      QCoreApplication::sendEvent(&w_, &older);
    }
    return false;
  }
  bool armed = false;

 private:
  QWidget& w_;
  QSize stale_;
  int seen_ = 0;
};

TEST_F(ResizeDuringTheSizeRule, AReportThatArrivesWhileItRunsWaitsItsTurn) {
  QWidget& w = host.window();
  ASSERT_TRUE(runtime.nextDeadline().has_value()) << "the title's timer runs";
  StaleResize filter(w, QSize(560, 380));
  runtime.observe(resizes);
  int expected = 0;
  // Sizes within the bound: the window does not clamp them before the size rule runs.
  for (const QSize given : {QSize(500, 400), QSize(600, 300), QSize(640, 200)}) {
    const std::int64_t before = runtime.now();
    filter.armed = true;
    running = true;
    QResizeEvent e(given, w.size());
    QCoreApplication::sendEvent(&w, &e);
    running = false;
    settle();
    EXPECT_FALSE(filter.armed) << "the window resized itself inside the size rule";
    EXPECT_EQ(w.size(), kDesign) << given.width() << "x" << given.height();
    EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
    EXPECT_EQ(runtime.currentForm()->Height.get(), 7665);
    // Time moved on through both reports, each tick once, none lost.
    EXPECT_GT(runtime.now(), before);
    EXPECT_GT(*runtime.nextDeadline(), runtime.now());
    // The user's resize reached the game; the window's own, and the stale one, did not.
    EXPECT_EQ(resizes.count, ++expected);
  }
}

}  // namespace
