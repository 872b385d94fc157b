// The best run is decided on once the clear screen is on the screen: the game's switch to
// the clear screen only notes the run, and the file is written after the window has drawn
// the clear screen.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/best/best_run.h"
#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "script/reader.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

// The paints the window gets: how many, and what they covered since `from` was reset.
struct Paints : QObject {
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++count;
      covered += static_cast<QPaintEvent*>(e)->region();
    }
    return false;
  }
  int count = 0;
  QRegion covered;
};

// What was so when the clear screen came on view, and when the best was written.
struct Moments : rt::Observer {
  explicit Moments(const fs::path& p) : path(p) {}
  void shown(const rt::Form& form, std::int64_t) override {
    if (form.name() != kClearScreen) return;
    clearShown = true;
    keptAtSwitch = fs::exists(path);
  }
  fs::path path;
  bool clearShown = false, keptAtSwitch = false;
};

TEST(BestDrawn, TheClearScreenIsDrawnBeforeTheBestIsWritten) {
  char tmpl[] = "/tmp/sorori-best-drawn-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const fs::path path = dir / "sorori-maze" / "best.scn";
  std::int64_t clockNs = 0;
  rt::qt::QtHost host{[&] { return clockNs; }};
  Program program{host};
  host.attach(program.runtime());
  program.start();
  Paints paints;
  host.window().installEventFilter(&paints);
  Moments moments(path);
  program.runtime().observe(moments);
  int paintsAtSwitch = -1;
  struct Written {
    bool said = false;
    std::string screen;
    int paintsSinceSwitch = -1;
    bool wholeWindowDrawn = false;
  } written;
  {
    BestRunKeeper keeper(program,
                         {path, "9.9", [] { return std::string("2026-12-19T00:00:00Z"); },
                          [&host](std::function<void()> task) { host.afterNextPaint(std::move(task)); }},
                         [&](const BestRunOutcome& outcome) {
                           if (!std::holds_alternative<NewBestRun>(outcome)) return;
                           written.said = true;
                           written.screen = host.form() ? host.form()->name() : "";
                           written.paintsSinceSwitch = paints.count - paintsAtSwitch;
                           written.wholeWindowDrawn =
                               QRegion(host.window().rect()).subtracted(paints.covered).isEmpty();
                         });
    // The stored winning run, played on the game's own clock to the clear screen.
    std::ifstream in(std::string(SORORI_SCENARIOS) + "/solver/winning_run.scn");
    scenario::Reader reader(in, "winning_run.scn");
    for (auto next = reader.next(); !moments.clearShown && std::holds_alternative<scenario::Command>(next);
         next = reader.next()) {
      scenario::carryOut(program.runtime(), std::get<scenario::Command>(next));
      if (moments.clearShown && paintsAtSwitch < 0) {
        paintsAtSwitch = paints.count;
        paints.covered = QRegion();
      }
    }
    ASSERT_TRUE(moments.clearShown);
    EXPECT_FALSE(moments.keptAtSwitch) << "the best is written in the middle of the switch to the clear screen";
    // The window draws the clear screen; the best follows.
    QElapsedTimer waited;
    waited.start();
    while (!written.said && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(written.said) << "the best was never written";
    program.runtime().unobserve(moments);
  }
  EXPECT_EQ(written.screen, kClearScreen);
  EXPECT_GT(written.paintsSinceSwitch, 0) << "written before the window drew the clear screen";
  EXPECT_TRUE(written.wholeWindowDrawn) << "written before the window drew all of the clear screen";
  EXPECT_TRUE(std::holds_alternative<BestRun>(readBestRun(path)));
  program.runtime().End();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sorori
