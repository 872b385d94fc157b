// The page's runs without a browser: the web host playing a run file at its logical times
// and handing over to the page's pointer after its last input; every run kept as a run
// file that replays to the same end; the best the fastest of the player's own wins.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/runs/best_policy.h"
#include "app/program.h"
#include "app/web/page_runs.h"
#include "frame/screen_flow.h"
#include "runtime/web/web_host.h"
#include "script/scenario.h"
#include "tests/web/raster_canvas.h"

namespace {

using sorori::ReplayScript;
using sorori::web::PageRuns;

std::string slurp(const std::string& name) {
  std::ifstream in(std::string(SORORI_SCENARIOS) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stored winning run with a pause right after its S mark: it wins later by the pause.
std::string paused(std::string text, int ms) {
  const std::size_t mark = text.find('\n', text.find("onto the S mark"));
  return text.insert(mark + 1, "wait " + std::to_string(ms) + "\n");
}

ReplayScript timelineOf(const std::string& text) {
  auto read = sorori::web::readRun(text, "the run");
  if (auto* why = std::get_if<std::string>(&read)) ADD_FAILURE() << *why;
  return std::get<sorori::CheckedRun>(std::move(read)).timeline;
}

// The clear time `text` plays to from a fresh game, on the driver.
std::optional<std::int32_t> clearTimeOf(const std::string& text) {
  auto run = sorori::checkRun(std::string_view(text), "the run");
  if (auto* fault = std::get_if<sorori::scenario::Fault>(&run)) ADD_FAILURE() << fault->describe();
  return std::holds_alternative<sorori::CheckedRun>(run) ? std::get<sorori::CheckedRun>(run).clearSeconds : std::nullopt;
}

struct QuietPage : rt::web::Page {
  void screen(const std::string&) override {}
  void caption(const std::string&) override {}
  void icon(const rt::Picture&) override {}
  void clientSize(int, int, const rt::web::DeviceRect&) override {}
  void ended() override {}
};

// The page's game: a fresh program on a web host drawing into memory, its runs kept.
// Real time starts at 1000 ms; dates are "d1", "d2", ... in the order asked for.
struct PageGame {
  static constexpr std::int64_t kStart = 1000;

  PageGame() { fresh(kStart); }

  void fresh(std::int64_t real) {
    runs.unwatch();
    host.detach();
    program.reset();
    program.emplace(host);
    host.attach(program->runtime(), real);
    runs.watch(*program);
    program->start();
    start = real;
  }
  rt::Runtime& runtime() { return program->runtime(); }
  std::string screen() { return runtime().currentForm()->name(); }

  // Plays `script` by the page's pointer, each input at its time from `start`, the host
  // woken at every deadline in between as the page wakes it.
  void playByPointer(const ReplayScript& script) {
    for (const ReplayScript::Step& step : script.steps) {
      wakeUntil(start + step.t);
      const double x = step.command.x / 15 + 0.5, y = step.command.y / 15 + 0.5;
      const std::int64_t t = start + step.t;
      switch (step.command.verb) {
        case sorori::scenario::Verb::Move: host.pointerMove(t, x, y); break;
        case sorori::scenario::Verb::Click:
          host.pointerMove(t, x, y);
          host.pointerDown(t, x, y);
          host.pointerUp(t, x, y);
          break;
        case sorori::scenario::Verb::Press: host.pointerDown(t, runtime().cursorX() / 15 + 0.5, runtime().cursorY() / 15 + 0.5); break;
        case sorori::scenario::Verb::Release: host.pointerUp(t, runtime().cursorX() / 15 + 0.5, runtime().cursorY() / 15 + 0.5); break;
        default: FAIL() << "the pointer plays no " << sorori::scenario::verbName(step.command.verb);
      }
    }
    // The page's next frame draws what the last input brought on view.
    if (!script.steps.empty()) host.frame(start + script.steps.back().t);
  }
  // Wakes the host at each wake-up it asks for, up to real time `real`.
  void wakeUntil(std::int64_t real) {
    for (auto wake = host.nextWake(); wake && *wake <= real; wake = host.nextWake()) host.advance(*wake);
    host.frame(real);
  }

  rt::web::WebHost::ScriptedInput at(std::int64_t t) { return {t, [](rt::Runtime&) {}}; }

  sorori::test::RasterCanvas canvas{659, 479};
  QuietPage page;
  rt::web::WebHost host{canvas, page};
  std::optional<sorori::Program> program;
  int dates = 0;
  std::vector<int> bests;  // the clear times of the bests told, in order
  PageRuns runs{{"test", [this] { return "d" + std::to_string(++dates); }, [this] { return host.playing(); },
                 [this](std::function<void()> task) { host.afterNextPaint(std::move(task)); }},
                {{}, [this](const sorori::BestRun& b) { bests.push_back(b.seconds); }}};
  std::int64_t start = 0;
};

TEST(PageRuns, AWatchedRunPlaysAtItsOwnTimesAndThePagesPointerTakesOverAfterItsLastInput) {
  const std::string text = slurp("solver/winning_run.scn");
  const ReplayScript script = timelineOf(text);
  PageGame g;
  g.fresh(5000);
  g.host.play(sorori::web::scriptedInputs(script));
  ASSERT_TRUE(g.host.playing());
  // The page's pointer while it plays: nowhere near the run's path, and ignored.
  for (std::int64_t t = 5000; g.host.playing(); t += 7) {
    g.wakeUntil(t);
    if (g.host.playing()) g.host.pointerMove(t, 600, 20);
    ASSERT_LT(t, 5000 + script.end + 1000) << "the run never ends";
  }
  EXPECT_EQ(g.screen(), sorori::kClearScreen);
  EXPECT_EQ(g.program->module1().ElapsedSeconds, clearTimeOf(text));
  ASSERT_EQ(g.runs.runs().size(), 1u);
  EXPECT_FALSE(g.runs.runs().back().players) << "a watched run is not the player's";
  EXPECT_FALSE(g.runs.best()) << "a watched run is never the best";
  // After the last input the clock runs on: the clear screen goes back to the title by
  // itself, and the page's pointer is the game's again.
  g.wakeUntil(g.start + script.end + 9000);
  EXPECT_EQ(g.screen(), sorori::kTitleScreen);
  const std::int64_t t = g.start + script.end + 9000;
  g.host.pointerMove(t, 100.5, 200.5);
  EXPECT_TRUE(g.runtime().cursorInside());
  EXPECT_EQ(g.runtime().cursorX(), 100 * 15 + 7);
}

TEST(PageRuns, ScriptedInputsRunAtTheirLogicalTimesHoweverLateThePageWakes) {
  PageGame g;
  std::vector<std::int64_t> ran;
  std::vector<rt::web::WebHost::ScriptedInput> inputs;
  for (const std::int64_t t : {0, 5, 5, 480, 2000}) {
    inputs.push_back({t, [&ran, t](rt::Runtime& r) {
                        EXPECT_EQ(r.now(), t);
                        ran.push_back(t);
                      }});
  }
  g.host.play(std::move(inputs));
  // Woken as the page wakes it, but late each time by up to a tenth of a second.
  const std::int64_t lateBy[] = {0, 3, 40, 120, 1, 90};
  std::int64_t real = PageGame::kStart;
  for (int i = 0; g.host.playing() && i < 1000; ++i) {
    g.host.advance(real);
    const auto wake = g.host.nextWake();
    ASSERT_TRUE(wake);
    real = std::max(real, *wake) + lateBy[i % 6];
  }
  EXPECT_EQ(ran, (std::vector<std::int64_t>{0, 5, 5, 480, 2000}));
  EXPECT_FALSE(g.host.playing());
}

TEST(PageRuns, AWatchedRunThatEndsTheProgramIsOverThere) {
  PageGame g;
  // Inputs left after the close (the driver refuses such a file; the host may be handed one).
  using sorori::scenario::Command;
  using sorori::scenario::Verb;
  const std::vector<Command> commands = {{Verb::Click, 1, 0, 4920, 3960}, {Verb::Wait, 2, 100}, {Verb::Close, 3},
                                         {Verb::Wait, 4, 100}, {Verb::Move, 5, 0, 100, 100}};
  g.host.play(sorori::web::scriptedInputs(sorori::timeline(commands)));
  g.wakeUntil(PageGame::kStart + 50);
  EXPECT_TRUE(g.host.playing());
  g.wakeUntil(PageGame::kStart + 150);
  EXPECT_TRUE(g.host.ended());
  EXPECT_FALSE(g.host.playing()) << "nothing plays once the program has ended";
}

TEST(PageRuns, EachRunIsKeptAsARunFileThatReplaysToTheSameEnd) {
  const struct {
    const char* file;
    std::string ends;
  } cases[] = {{"solver/winning_run.scn", std::string(sorori::kClearScreen)},
               {"solver/losing_run.scn", "ゲームオーバー"}};
  for (const auto& c : cases) {
    PageGame g;
    g.playByPointer(timelineOf(slurp(c.file)));
    ASSERT_FALSE(g.runs.runs().empty()) << c.file;
    const PageRuns::Run& first = g.runs.runs().front();
    EXPECT_EQ(first.endedOn, c.ends) << c.file;
    EXPECT_TRUE(first.players);
    EXPECT_TRUE(first.text.starts_with("# ソロリメイズ recording: sorori-maze test, d")) << first.text.substr(0, 80);
    // Played again from a fresh game, on the page as in the driver: the same end.
    PageGame again;
    again.host.play(sorori::web::scriptedInputs(timelineOf(first.text)));
    again.wakeUntil(again.start + 30000);
    ASSERT_FALSE(again.runs.runs().empty()) << c.file;
    EXPECT_EQ(again.runs.runs().front().endedOn, c.ends) << c.file;
    EXPECT_EQ(again.runs.runs().front().clearSeconds, first.clearSeconds) << c.file;
    if (first.clearSeconds) {
      EXPECT_EQ(clearTimeOf(first.text), first.clearSeconds);
    }
  }
}

TEST(PageRuns, TheBestIsTheFastestOfThePlayersOwnWinsAndATieKeepsTheOlder) {
  const std::string win = slurp("solver/winning_run.scn");
  const std::string slower = paused(win, 2000);
  const std::int32_t fast = *clearTimeOf(win), slow = *clearTimeOf(slower);
  ASSERT_GT(slow, fast);
  PageGame g;
  struct Step {
    const std::string& run;
    bool watched;
    std::int32_t best;
    const char* setAt;
  } steps[] = {
      {slower, false, slow, "d1"},  // the first win
      {win, true, slow, "d1"},      // faster, but watched: not the player's
      {win, false, fast, "d3"},     // faster
      {slower, false, fast, "d3"},  // slower
      {win, false, fast, "d3"},     // a tie keeps the older
  };
  int n = 0;
  for (const Step& s : steps) {
    g.fresh(g.start + 60000);
    if (s.watched) {
      g.host.play(sorori::web::scriptedInputs(timelineOf(s.run)));
      g.wakeUntil(g.start + 30000);
    } else {
      g.playByPointer(timelineOf(s.run));
    }
    ++n;
    ASSERT_EQ(g.runs.runs().size(), static_cast<std::size_t>(n));
    ASSERT_TRUE(g.runs.best()) << "step " << n;
    EXPECT_EQ(g.runs.best()->seconds, s.best) << "step " << n;
    EXPECT_EQ(g.runs.best()->setAt, s.setAt) << "step " << n;
  }
  EXPECT_EQ(g.bests, (std::vector<int>{slow, fast}));
  // The best is kept in the desktop's best-run form, and read back as one.
  auto back = sorori::bestRunOfText(g.runs.best()->text);
  ASSERT_TRUE(std::holds_alternative<sorori::BestRun>(back)) << std::get<sorori::UnusableBestRun>(back).why;
  EXPECT_EQ(std::get<sorori::BestRun>(back).seconds, fast);
}

TEST(PageRuns, WithinTheSameSecondTheShorterWinIsTheBest) {
  // 0.8 s slower, on the same whole second of the clock.
  const std::string win = slurp("solver/winning_run.scn");
  const std::string slower = paused(win, 800);
  ASSERT_EQ(clearTimeOf(slower), clearTimeOf(win));
  PageGame g;
  g.playByPointer(timelineOf(slower));
  ASSERT_TRUE(g.runs.best());
  const std::int64_t slowLength = g.runs.best()->lengthMs;
  g.fresh(g.start + 60000);
  g.playByPointer(timelineOf(win));
  ASSERT_TRUE(g.runs.best());
  EXPECT_EQ(g.runs.best()->setAt, "d2");
  EXPECT_EQ(g.runs.best()->lengthMs, slowLength - 800);
  // The same holds for a best from storage: the shorter of the two stands.
  PageGame stored;
  stored.playByPointer(timelineOf(win));
  const std::string shorter = stored.runs.best()->text;
  PageGame h;
  h.playByPointer(timelineOf(slower));
  EXPECT_EQ(h.runs.restoreBest(shorter), std::nullopt);
  EXPECT_EQ(h.runs.best()->text, shorter);
}

TEST(PageRuns, ABestFromStorageCountsOnlyWhenItPlaysToTheClearTimeItNames) {
  PageGame made;
  made.playByPointer(timelineOf(slurp("solver/winning_run.scn")));
  ASSERT_TRUE(made.runs.best());
  const std::string good = made.runs.best()->text;
  std::string wrongTime = good;
  wrongTime.replace(wrongTime.find("# best: ") + 8, 1, "3");
  const struct {
    std::string text;
    bool taken;
  } cases[] = {{good, true},
               {wrongTime, false},
               {"", false},
               {"garbage\n", false},
               {good.substr(0, good.size() / 2), false},
               {made.runs.runs().back().text, false}};  // a run file, but no best run
  for (const auto& c : cases) {
    PageGame g;
    const std::optional<std::string> why = g.runs.restoreBest(c.text);
    EXPECT_EQ(!why, c.taken) << c.text.substr(0, 120) << ": " << why.value_or("");
    EXPECT_EQ(g.runs.best().has_value(), c.taken);
  }
}

}  // namespace
