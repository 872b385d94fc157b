// A scenario played into the window (offscreen) on a clock the test moves: the scenario's
// inputs at their times, the player's own mouse ignored meanwhile; once it is over the
// clock runs on and the player's mouse takes over.
#include <filesystem>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "app/replay/window_replay.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/test_seam.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

void send(QWidget& w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

class Replay : public ::testing::Test {
 protected:
  Replay() {
    host.attach(program.runtime());
    program.start();
  }
  ~Replay() override {
    replay.reset();
    if (!runtime.ended()) runtime.End();
    fs::remove(path);
  }

  // Plays `text` into the window from logical time 0.
  void play(const std::string& text) {
    std::ofstream(path) << text;
    auto file = ReplayFile::open(path.string());
    ASSERT_TRUE(std::holds_alternative<ReplayFile>(file)) << std::get<std::string>(file);
    replay.emplace(host, runtime, std::get<ReplayFile>(std::move(file)), [this](const std::string& line) {
      said += line;
    });
  }
  // The host's real clock runs on to `ms`, a few milliseconds at a time, the host waking
  // on each as its timer would wake it.
  void runTo(std::int64_t ms) {
    while (clockNs < ms * 1'000'000) {
      clockNs = std::min(clockNs + 4'000'000, ms * 1'000'000);
      rt::qt::QtHostSeam::wake(host);
    }
  }
  int titleTextLeft() const { return static_cast<int>(runtime.currentForm()->control("Label2").Left.get()); }

  std::int64_t clockNs = 0;
  rt::qt::QtHost host{[this] { return clockNs; }};
  Program program{host};
  rt::Runtime& runtime = program.runtime();
  fs::path path = fs::temp_directory_path() / ("window-replay-" + std::to_string(::getpid()) + ".scn");
  std::optional<WindowReplay> replay;
  std::string said;
};

// The title's text slides in for about 2.5 s; a replay of 240 ms leaves it on its way.
TEST_F(Replay, TheClockRunsOnAfterAShortReplayEndsAndTheTitleTextArrives) {
  play("wait 40\nmove 4500 300\nwait 200\n");
  runTo(100);
  EXPECT_EQ(runtime.cursorX(), 4500) << "the replay's move ran";
  EXPECT_EQ(host.pointers().at(rt::PointerLook::Watched), (rt::Point{4500, 300})) << "drawn where the replay moved";
  EXPECT_LT(titleTextLeft(), 1980);
  // The replay is over at 240 ms; well after, the text has come to rest.
  runTo(4000);
  EXPECT_EQ(titleTextLeft(), 1990);
  EXPECT_EQ(runtime.now(), 4000);
  EXPECT_FALSE(host.pointers().at(rt::PointerLook::Watched)) << "the replay's pointer is gone";
  EXPECT_EQ(runtime.currentForm()->name(), kTitleScreen);
  EXPECT_EQ(said, "");
}

// Until the replay is over the player's mouse is ignored; then it is the cursor, from
// where the player left it, and a click of the player's counts.
TEST_F(Replay, ThePlayersMouseTakesOverOnceTheReplayIsOver) {
  play("wait 40\nmove 4500 300\nwait 200\n");
  QWidget& w = host.window();
  runTo(100);
  send(w, QEvent::MouseMove, {20, 30});
  EXPECT_EQ(runtime.cursorX(), 4500) << "the player's move reached the runtime during the replay";
  send(w, QEvent::MouseButtonPress, {328, 264});  // ＳＴＡＲＴ
  send(w, QEvent::MouseButtonRelease, {328, 264});
  EXPECT_EQ(runtime.currentForm()->name(), kTitleScreen) << "the player's click counted during the replay";
  send(w, QEvent::MouseMove, {20, 30});
  // The handover: the cursor is where the player's pointer is, without a move of theirs.
  runTo(300);
  EXPECT_TRUE(runtime.cursorInside());
  EXPECT_EQ(runtime.cursorX(), 20 * 15 + 7);
  EXPECT_EQ(runtime.cursorY(), 30 * 15 + 7);
  send(w, QEvent::MouseMove, {100, 101});
  EXPECT_EQ(runtime.cursorX(), 1507);
  for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) send(w, type, {328, 264});
  EXPECT_EQ(runtime.currentForm()->name(), kCourseScreen);
}

// A player's pointer that left the window during the replay is not the cursor after it:
// a block that moves later onto the replay's last place finds no cursor resting there.
TEST_F(Replay, APointerOutsideTheWindowAtTheHandoverLeavesTheCursorOutside) {
  play("wait 40\nmove 4500 300\nwait 200\n");
  QWidget& w = host.window();
  runTo(100);
  send(w, QEvent::MouseMove, {20, 30});
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&w, &leave);
  EXPECT_TRUE(runtime.cursorInside()) << "the player's pointer leaving reached the runtime during the replay";
  runTo(300);
  EXPECT_FALSE(runtime.cursorInside());
}

// A replay that ends the program leaves nothing to hand over.
TEST_F(Replay, AReplayThatClosesTheWindowEndsTheProgram) {
  play("wait 40\nmove 4500 300\nwait 16\nclose\n");
  runTo(100);
  EXPECT_TRUE(runtime.ended());
}

}  // namespace
}  // namespace sorori
