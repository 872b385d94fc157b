#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/renderer.h"
#include "runtime/qt/test_seam.h"
#include "runtime/runtime.h"

namespace {

using rt::ControlKind;
using rt::ControlDesign;

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void send(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

void click(QWidget& w, QPointF pos) {
  send(w, QEvent::MouseMove, pos);
  send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
  send(w, QEvent::MouseButtonRelease, pos);
}

// The whole program on the host, drawing offscreen.
class HostProgram : public ::testing::Test {
 protected:
  HostProgram() {
    host.attach(runtime);
    program.start();
    settle();
  }
  ~HostProgram() override {
    if (!runtime.ended()) runtime.End();
  }
  std::string screen() const { return runtime.currentForm() ? runtime.currentForm()->name() : "(none)"; }

  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

TEST_F(HostProgram, OpensOneWindowWithTheFrameOfTheTitle) {
  QWidget& w = host.window();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isWindow());
  EXPECT_EQ(w.size(), QSize(657, 477));
  EXPECT_EQ(w.windowTitle().toStdString(), "ソロリメイズ");
  EXPECT_TRUE(w.windowIcon().availableSizes().contains(QSize(48, 48)));
  EXPECT_EQ(host.form(), runtime.currentForm());
  EXPECT_EQ(screen(), sorori::kTitleScreen);
}

TEST_F(HostProgram, MouseInputReachesTheRuntimeInTwips) {
  QWidget& w = host.window();
  // A pixel stands for its middle twip (edges are drawn rounded to the nearest pixel).
  send(w, QEvent::MouseMove, QPointF(20.7, 30.2));
  EXPECT_TRUE(runtime.cursorInside());
  EXPECT_EQ(runtime.cursorX(), 307);
  EXPECT_EQ(runtime.cursorY(), 457);
  // Moves with the button held still report.
  send(w, QEvent::MouseMove, QPointF(100, 101), Qt::LeftButton);
  EXPECT_EQ(runtime.cursorX(), 1507);
  EXPECT_EQ(runtime.cursorY(), 1522);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&w, &leave);
  EXPECT_FALSE(runtime.cursorInside());
  QEnterEvent enter(QPointF(40, 50), QPointF(40, 50), w.mapToGlobal(QPointF(40, 50)));
  QCoreApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(runtime.cursorInside());
  EXPECT_EQ(runtime.cursorX(), 607);
  EXPECT_EQ(runtime.cursorY(), 757);
}

// Reports come only when the pointer reaches another point: two window positions on the
// same logical pixel are one point of the runtime, and a button pressed where the cursor
// already is reports no move first.
TEST_F(HostProgram, AMoveToThePointTheCursorAlreadyHasIsNoMove) {
  struct Moves : rt::Observer {
    int count = 0;
    void input(const rt::Input& in) override { count += in.kind == rt::Input::Kind::Move; }
  } moves;
  runtime.observe(moves);
  QWidget& w = host.window();
  const struct {
    QEvent::Type type;
    QPointF pos;
    int moves;  // reported so far
  } steps[] = {
      {QEvent::MouseMove, {20.2, 30.2}, 1},
      {QEvent::MouseMove, {20.4, 30.3}, 1},  // the same logical pixel
      {QEvent::MouseMove, {20.0, 30.0}, 1},  // a whole position on it
      {QEvent::MouseButtonPress, {20.0, 30.0}, 1},
      {QEvent::MouseButtonRelease, {20.3, 30.0}, 1},
      {QEvent::MouseMove, {21.0, 30.0}, 2},
      {QEvent::MouseButtonPress, {22.0, 30.0}, 3},  // pressed where no move reported yet
  };
  for (const auto& s : steps) {
    send(w, s.type, s.pos, s.type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
    EXPECT_EQ(moves.count, s.moves) << "after the event at (" << s.pos.x() << ", " << s.pos.y() << ")";
  }
  runtime.unobserve(moves);
}

TEST_F(HostProgram, ClickSwitchesScreensInTheSameWindow) {
  QWidget& w = host.window();
  const WId id = w.winId();
  click(w, QPointF(300, 260));  // "ＳＴＡＲＴ"
  settle();
  EXPECT_EQ(screen(), sorori::kCourseScreen);
  EXPECT_EQ(host.form(), runtime.currentForm());
  EXPECT_EQ(&host.window(), &w);
  EXPECT_EQ(w.winId(), id);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(657, 477));
}

// Every screen wears the same icon; the window keeps the one it was given rather than
// being handed a new one at each screen (each of which stayed in memory).
TEST_F(HostProgram, TheWindowKeepsItsIconFromScreenToScreen) {
  QWidget& w = host.window();
  ASSERT_FALSE(w.windowIcon().isNull());
  const qint64 icon = w.windowIcon().cacheKey();
  click(w, QPointF(300, 260));  // "ＳＴＡＲＴ": the course
  settle();
  ASSERT_EQ(screen(), sorori::kCourseScreen);
  EXPECT_EQ(w.windowIcon().cacheKey(), icon);
  rt::Form& course = *runtime.currentForm();
  runtime.Show(runtime.Load(sorori::kGameOverScreen));
  runtime.Unload(course);
  settle();
  ASSERT_EQ(screen(), sorori::kGameOverScreen);
  EXPECT_EQ(w.windowIcon().cacheKey(), icon);
  EXPECT_FALSE(w.windowIcon().isNull());
}

TEST_F(HostProgram, ResizeSnapsBackOnTheTitleAndStandsOnTheHowTo) {
  QWidget& w = host.window();
  w.resize(800, 600);
  settle();
  EXPECT_EQ(w.size(), QSize(657, 477));
  EXPECT_EQ(runtime.currentForm()->Width.get(), 9975);
  EXPECT_EQ(runtime.currentForm()->Height.get(), 7665);

  click(w, QPointF(300, 360));  // "操作説明"
  settle();
  ASSERT_EQ(screen(), sorori::kHowToScreen);
  w.resize(800, 600);
  settle();
  EXPECT_EQ(w.size(), QSize(800, 600));
  EXPECT_EQ(runtime.currentForm()->Width.get(), 800 * 15 + rt::kFrameWidth);
  EXPECT_EQ(runtime.currentForm()->Height.get(), 600 * 15 + rt::kFrameHeight);

  // The next screen brings the window back to its own size.
  for (int page = 1; page <= 8; ++page) click(w, QPointF(580, 450));  // "次へ"
  settle();
  EXPECT_EQ(screen(), sorori::kCourseScreen);
  EXPECT_EQ(w.size(), QSize(657, 477));
}

TEST_F(HostProgram, CloseCommandEndsTheProgram) {
  QCloseEvent close;
  QCoreApplication::sendEvent(&host.window(), &close);
  EXPECT_TRUE(close.isAccepted());
  EXPECT_TRUE(runtime.ended());
  EXPECT_TRUE(host.ended());
  EXPECT_FALSE(host.window().isVisible());
  EXPECT_EQ(host.form(), nullptr);
}

// The whole program on the host on `screen`, reached as a switch does: shown, then the
// screen before it unloaded.
struct ProgramOn {
  explicit ProgramOn(std::string_view screen) {
    host.attach(runtime);
    program.start();
    if (screen != sorori::kTitleScreen) {
      rt::Form& title = *runtime.currentForm();
      runtime.Show(runtime.Load(std::string(screen)));
      runtime.Unload(title);
    }
    settle();
  }
  ~ProgramOn() {
    if (!runtime.ended()) runtime.End();
  }
  std::string screen() const { return runtime.currentForm() ? runtime.currentForm()->name() : "(none)"; }
  // A press and a release of `key` with `modifiers`; whether the window took the press.
  bool press(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&host.window(), &down);
    if (!runtime.ended()) {
      QKeyEvent up(QEvent::KeyRelease, key, modifiers);
      QCoreApplication::sendEvent(&host.window(), &up);
    }
    settle();
    return down.isAccepted();
  }

  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

constexpr std::array<std::string_view, 5> kScreens{sorori::kTitleScreen, sorori::kHowToScreen, sorori::kCourseScreen,
                                                   sorori::kGameOverScreen, sorori::kClearScreen};

// Ctrl+Q and Ctrl+W close the window on every screen, as the window system's close command
// does: the screen is unloaded and the program ends.
TEST(HostKeys, CtrlQAndCtrlWCloseTheWindowOnEveryScreen) {
  for (std::string_view screen : kScreens) {
    for (int key : {Qt::Key_Q, Qt::Key_W}) {
      ProgramOn p(screen);
      ASSERT_EQ(p.screen(), screen);
      EXPECT_TRUE(p.press(key, Qt::ControlModifier)) << screen << " key " << key;
      EXPECT_TRUE(p.runtime.ended()) << screen << " key " << key;
      EXPECT_TRUE(p.host.ended()) << screen << " key " << key;
      EXPECT_FALSE(p.host.window().isVisible()) << screen << " key " << key;
    }
  }
}

// No other key does anything, on any screen: not the letters alone or with other
// modifiers, not the keys a dialog would answer.
TEST(HostKeys, EveryOtherKeyIsIgnored) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {
      {Qt::Key_Q, Qt::NoModifier},
      {Qt::Key_W, Qt::NoModifier},
      {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_W, Qt::ControlModifier | Qt::AltModifier},
      {Qt::Key_Q, Qt::MetaModifier},
      {Qt::Key_Q, Qt::AltModifier},
      {Qt::Key_C, Qt::ControlModifier},
      {Qt::Key_F4, Qt::ControlModifier},
      {Qt::Key_F4, Qt::AltModifier},
      {Qt::Key_Escape, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier},
      {Qt::Key_Space, Qt::NoModifier},
      {Qt::Key_Control, Qt::ControlModifier},
  };
  for (std::string_view screen : kScreens) {
    ProgramOn p(screen);
    for (const auto& k : keys) {
      EXPECT_FALSE(p.press(k.key, k.modifiers)) << screen << " key " << k.key;
      EXPECT_FALSE(p.runtime.ended()) << screen << " key " << k.key;
      EXPECT_EQ(p.screen(), screen) << "key " << k.key;
      EXPECT_TRUE(p.host.window().isVisible()) << screen << " key " << k.key;
    }
  }
}

// A form whose block moves, whose timer counts and ends the program.
constexpr std::array<ControlDesign, 3> kDesign{{
    {.kind = ControlKind::Block, .name = "Command1", .left = 1500, .top = 1500, .width = 255, .height = 735,
     .backColor = 0x000000FF},
    {.kind = ControlKind::Block, .name = "Command2", .left = 6000, .top = 4500, .width = 255, .height = 255,
     .backColor = 0x00FF0000},
    {.kind = ControlKind::Timer, .name = "Timer1", .interval = 30},
}};

class TickingForm : public rt::Form {
 public:
  TickingForm(rt::Runtime& r, int& ticks) : Form(r, sorori::screenDesign("ticking", kDesign)), ticks_(ticks) {
    control("Timer1").onTimer([this] {
      if (++ticks_ == 3) runtime().End();
    });
  }

 private:
  int& ticks_;
};

class HostLoop : public ::testing::Test {
 protected:
  HostLoop() {
    host.attach(runtime);
    runtime.registerForm("ticking", [this](rt::Runtime& r) { return std::make_unique<TickingForm>(r, ticks); });
    form = &runtime.Load("ticking");
    runtime.Show(*form);
    settle();
  }
  ~HostLoop() override {
    if (!runtime.ended()) runtime.End();
  }

  int ticks = 0;
  rt::qt::QtHost host;
  rt::Runtime runtime{host};
  rt::Form* form = nullptr;
};

TEST_F(HostLoop, MovingABlockRepaintsOnlyWhereItWasAndWhereItIs) {
  host.window().repaint();
  ASSERT_TRUE(rt::qt::QtHostSeam::pendingDamage(host).isEmpty());
  rt::Control& gate = form->control("Command1");
  const rt::Rect before = gate.bounds();
  gate.Left = gate.Left + 30;
  const rt::Rect after = gate.bounds();
  const QRegion want = QRegion(rt::qt::damageRect(before)).united(rt::qt::damageRect(after));
  EXPECT_EQ(rt::qt::QtHostSeam::pendingDamage(host), want);
  EXPECT_FALSE(rt::qt::QtHostSeam::pendingDamage(host).contains(QPoint(405, 305)));  // the other block
  EXPECT_LE(rt::qt::QtHostSeam::pendingDamage(host).boundingRect().width(), 17 + 2 + 4);

  host.window().repaint();
  EXPECT_TRUE(rt::qt::QtHostSeam::pendingDamage(host).isEmpty());
  form->control("Command2").Visible = false;
  EXPECT_EQ(rt::qt::QtHostSeam::pendingDamage(host), QRegion(rt::qt::damageRect(form->control("Command2").bounds())));
}

// Counts the window's paints and when they came.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget& w) { w.installEventFilter(this); clock.start(); }
  std::vector<qint64> at;  // milliseconds
  QElapsedTimer clock;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) at.push_back(clock.elapsed());
    return false;
  }
};

void runEventsFor(qint64 ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

TEST_F(HostLoop, ChangesAtOneMomentGoOutAsOnePaint) {
  runEventsFor(40);
  PaintLog paints(host.window());
  const std::int64_t framesBefore = rt::qt::QtHostSeam::framesPresented(host);
  // Several controls, several properties, one moment: one paint covers them all.
  rt::Control& gate = form->control("Command1");
  gate.Left = gate.Left + 30;
  gate.Top = gate.Top + 30;
  form->control("Command2").Visible = false;
  runEventsFor(5);
  ASSERT_EQ(paints.at.size(), 1u);
  EXPECT_TRUE(rt::qt::QtHostSeam::pendingDamage(host).isEmpty());
  EXPECT_EQ(rt::qt::QtHostSeam::framesPresented(host) - framesBefore, 1);
}

// A block sliding on a 16 ms timer, and 5 ms after each of its ticks a change from
// elsewhere (a timer started at another moment): the window paints once per frame, the
// change going out with the next tick's frame.
class SlidingForm : public rt::Form {
 public:
  explicit SlidingForm(rt::Runtime& r) : Form(r, sorori::screenDesign("sliding", kSliding)) {
    control("Timer1").onTimer([this] {
      ++ticks;
      control("Command1").Left = control("Command1").Left + 15;
      QTimer::singleShot(5, [this] { control("Command2").Visible = !control("Command2").Visible; });
    });
  }
  int ticks = 0;
  static constexpr std::array<ControlDesign, 3> kSliding{{
      {.kind = ControlKind::Block, .name = "Command1", .left = 1500, .top = 1500, .width = 255, .height = 735,
       .backColor = 0x000000FF},
      {.kind = ControlKind::Block, .name = "Command2", .left = 6000, .top = 4500, .width = 255, .height = 255,
       .backColor = 0x00FF0000},
      {.kind = ControlKind::Timer, .name = "Timer1", .interval = 16, .enabled = true},
  }};
};

TEST(HostFrames, WhileTimersRunTheWindowPaintsAtMostOncePerFrame) {
  rt::qt::QtHost host;
  rt::Runtime runtime(host);
  host.attach(runtime);
  runtime.registerForm("sliding", [](rt::Runtime& r) { return std::make_unique<SlidingForm>(r); });
  auto& form = static_cast<SlidingForm&>(runtime.Load("sliding"));
  runtime.Show(form);
  runEventsFor(40);
  PaintLog paints(host.window());
  const int ticksBefore = form.ticks;
  runEventsFor(400);
  form.control("Timer1").Enabled = false;
  runEventsFor(40);
  // Each tick and each change between ticks painted on its own would be two paints a tick.
  const int ticks = form.ticks - ticksBefore;
  ASSERT_GE(ticks, 6);
  EXPECT_LE(static_cast<int>(paints.at.size()), ticks + ticks / 4 + 1);
  EXPECT_GE(static_cast<int>(paints.at.size()), ticks / 2);
  EXPECT_TRUE(rt::qt::QtHostSeam::pendingDamage(host).isEmpty());
  runtime.End();
}

TEST_F(HostLoop, TimersRunOnTheRealClockUntilTheProgramEnds) {
  form->control("Timer1").Enabled = true;
  EXPECT_EQ(host.exec(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(runtime.ended());
  EXPECT_GE(runtime.now(), 90);  // three periods of 30 ms on the clock the host passed in
  EXPECT_FALSE(host.window().isVisible());
}

}  // namespace
