// The ghost of a raced run, drawn in the window where the run's pointer was at the same
// time since its own S mark as the player's time since theirs.
#include <fstream>
#include <optional>
#include <sstream>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/ghost/ghost_race.h"
#include "app/program.h"
#include "app/runs/run_reader.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "script/reader.h"

namespace sorori {
namespace {

void send(QWidget& w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

std::string winningRunText() {
  std::ifstream in(std::string(SORORI_SCENARIOS) + "/solver/winning_run.scn");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ReplayScript winningRun() {
  std::istringstream in(winningRunText());
  auto read = scenario::readScript(in, "winning_run.scn");
  return timeline(std::get<std::vector<scenario::Command>>(read));
}

class Ghost : public ::testing::Test {
 protected:
  Ghost() {
    host.attach(program.runtime());
    program.start();
  }
  ~Ghost() override {
    if (!program.runtime().ended()) program.runtime().End();
  }
  void at(std::int64_t ms) { clockNs = ms * 1'000'000; }

  std::int64_t clockNs = 0;
  rt::qt::QtHost host{[this] { return clockNs; }};
  Program program{host};
};

TEST_F(Ghost, DrawnWhereTheRacedRunWasAtTheSameTimeSinceItsSMark) {
  const ReplayScript run = winningRun();
  auto checked = checkRun(std::string_view(winningRunText()), "the run", {.ghost = true});
  ASSERT_TRUE(std::holds_alternative<CheckedRun>(checked));
  auto& track = std::get<CheckedRun>(checked).ghost;
  ASSERT_TRUE(std::holds_alternative<GhostTrack>(track)) << std::get<std::string>(track);
  GhostRace race(host, program, std::get<GhostTrack>(std::move(track)));
  QWidget& w = host.window();

  // The raced run, read straight from its scenario: its S mark move, and its moves.
  std::int64_t sMark = -1;
  for (const auto& s : run.steps) {
    if (s.command.verb == scenario::Verb::Move && s.command.x == 360 && s.command.y == 6000) sMark = s.t;
  }
  ASSERT_GE(sMark, 0);
  const auto placeAt = [&](std::int64_t since) {
    std::optional<rt::Point> p;
    for (const auto& s : run.steps) {
      if (s.t > sMark + since) break;
      if (s.command.verb == scenario::Verb::Move || s.command.verb == scenario::Verb::Click) {
        p = rt::Point{s.command.x, s.command.y};
      }
    }
    return p;
  };
  const auto ghost = [&] { return host.pointers().at(rt::PointerLook::Ghost); };

  EXPECT_FALSE(ghost()) << "no ghost on the title";
  at(0);
  for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) send(w, type, {328, 264});
  ASSERT_EQ(program.runtime().currentForm()->name(), kCourseScreen);
  // Before the player's S mark, the ghost waits on its own.
  at(700);
  race.frame();
  EXPECT_TRUE(ghost());
  EXPECT_EQ(ghost(), placeAt(0));
  // The player passes the S mark 1 s after the course came on view.
  at(1000);
  send(w, QEvent::MouseMove, {24, 400});
  for (const std::int64_t since : {400, 2500, 6000}) {
    at(1000 + since);
    race.frame();
    ASSERT_TRUE(ghost()) << since;
    EXPECT_EQ(ghost(), placeAt(since)) << since << " ms after the S mark";
    // Drawn over the course, translucent: the course shows through the arrow's inside.
    const QPoint inside = QPoint(ghost()->x / 15, ghost()->y / 15) + QPoint(3, 9);
    const QColor drawn = w.grab().toImage().pixelColor(inside);
    host.showPointer(rt::PointerLook::Ghost, std::nullopt);
    const QColor course = w.grab().toImage().pixelColor(inside);
    // Half the white arrow, half the course beneath.
    EXPECT_NEAR(drawn.red(), (course.red() + 255) / 2.0, 1) << since;
    EXPECT_NEAR(drawn.green(), (course.green() + 255) / 2.0, 1) << since;
    EXPECT_NEAR(drawn.blue(), (course.blue() + 255) / 2.0, 1) << since;
  }
}

}  // namespace
}  // namespace sorori
