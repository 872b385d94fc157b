/*
 * Checks the text and figures that summarize() draws from a scenario script: one line for each run
 * on the course, or one saying that there was none. Short scripts are compared with exact text, a
 * full winning run is held against the dumps of the scenario driver, and the command is tried on
 * files with its exit status and both output streams. A run starts when the course comes on view,
 * so times count from the start of the scenario but inputs only from within the run.
 */
#include "tools/summary/run_summary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

// Folds both outcomes into one string, so a table row can expect a fault as easily as a summary.
// The prefix keeps the two apart.
std::string summaryOf(const std::string& script) {
  std::istringstream in(script);
  auto result = summarize(in, "the script");
  if (const auto* f = std::get_if<scenario::Fault>(&result)) return "fault: " + f->describe();
  return describe(std::get<ScenarioSummary>(result));
}

// Onto ＳＴＡＲＴ, then onto the S mark 16 ms later: the course has been on view since 0.
constexpr const char* kStart = "click 4920 3960\ntick 1\nmove 360 6000\n";

TEST(Summary, OneLinePerRunOnTheCourse) {
  struct Case {
    std::string script;
    std::string lines;
  };
  // In the two-run row the moves fall at 16, 32 and 48 ms: three inputs over 32 ms. Ten ticks of
  // 16 ms bring the clock to 208 for YES, 500 more to the move at 708 and 100 more to the close at
  // 808, which counts as an input too. A lone input spans 0 ms.
  const std::vector<Case> cases = {
      {"dump\n", "no run: the course never comes on view; the scenario ends on タイトル at 0 ms, no inputs\n"},
      {"move 100 100\nwait 40\nclose\n",
       "no run: the course never comes on view; the scenario ends with the program ended at 40 ms, 2 inputs over 40 ms\n"},
      // Still on the course when the scenario ends.
      {std::string(kStart) + "wait 2000\n",
       "run 1: unfinished: the scenario ends on the course at 2016 ms, 1 input over 0 ms\n"},
      // Onto a wall of the maze: game over; YES, a second run, closed on the course.
      {std::string(kStart) + "tick 1\nmove 360 5760\ntick 1\nmove 555 5760\ntick 10\nclick 4920 4320\n" +
           "wait 500\nmove 360 6000\nwait 100\nclose\n",
       "run 1: ended on ゲームオーバー at 48 ms, 3 inputs over 32 ms\n"
       "run 2: ended with the program (the window was closed) at 808 ms, 2 inputs over 100 ms\n"},
      {"click 4920 3960\njump\n", "fault: line 2: unknown command \"jump\""},
      {"click 4920 3960\nmove 360\n", "fault: line 2: move: wants 2 arguments (move X Y), got 1"},
      {"close\nmove 1 1\n", "fault: line 2: move: the program has ended; only dump may follow"},
  };
  for (const Case& c : cases) EXPECT_EQ(summaryOf(c.script), c.lines) << c.script;
}

TEST(Summary, WinningRunGivesTheClearTimeTheClearScreenShows) {
  std::ifstream in(fs::path(SORORI_SCENARIOS) / "solver/winning_run.scn");
  // The text is kept because it is played twice, once by summarize() and once by the driver, and a
  // stream can be read through only once.
  std::stringstream script;
  script << in.rdbuf();
  std::istringstream again(script.str());
  auto result = summarize(again, "the winning run");
  ASSERT_TRUE(std::holds_alternative<ScenarioSummary>(result));
  const ScenarioSummary& s = std::get<ScenarioSummary>(result);
  ASSERT_EQ(s.runs.size(), 1u);
  const RunSummary& run = s.runs[0];

  // The driver's dumps: the last one on the course, then the first on the clear screen.
  const test::ScriptResult dumps = test::runScenario(script.str());
  ASSERT_EQ(dumps.exitCode, 0) << dumps.err;
  // Points into dumps.dumps, which must stay alive and unchanged while it is used.
  const test::Json* clear = nullptr;
  for (const test::Json& d : dumps.dumps) {
    // The screen is null once the program has ended, so that is tested before it is read as a
    // string.
    if (!d["screen"].isNull() && d["screen"].asString() == "ゲームクリア") {
      clear = &d;
      break;
    }
  }
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(run.end, RunSummary::End::Screen);
  EXPECT_EQ(run.screen, "ゲームクリア");
  ASSERT_TRUE(run.clearSeconds);
  EXPECT_EQ(*run.clearSeconds, (*clear)["vars"]["ElapsedSeconds"].asInt());
  EXPECT_GT(*run.clearSeconds, 0);
  // A dump is taken at or after the moment the screen changed, so the run's end may be earlier but
  // not later.
  EXPECT_LE(run.endedAt, (*clear)["t_ms"].asInt());
  EXPECT_EQ(run.lastInput, run.endedAt) << "the click on the E mark ends the run";
  EXPECT_LT(run.inputs, s.inputs) << "the click on ＳＴＡＲＴ is no part of the run";
}

TEST(Summary, CommandLine) {
  const fs::path dir = fs::temp_directory_path() / ("sorori-summary-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "cut.scn") << kStart << "wait 16\nmove 36";  // the last line cut
  std::ofstream(dir / "mid.scn") << kStart << "wait 16\n";
  struct Case {
    fs::path file;
    int status;
    std::string out, err;
  };
  // In the first row 16 ms of kStart and 16 more give 32. With status 2 the output stream stays
  // empty, so no half summary comes before an error.
  const std::vector<Case> cases = {
      {dir / "mid.scn", 0, "run 1: unfinished: the scenario ends on the course at 32 ms, 1 input over 0 ms\n", ""},
      {dir / "cut.scn", 2, "", "sorori-script: line 5: move: wants 2 arguments (move X Y), got 1\n"},
      {dir / "none.scn", 2, "", "sorori-script: cannot open \"" + (dir / "none.scn").string() + "\": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(summaryCommand(c.file.c_str(), out, err), c.status) << c.file;
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  // Reached even after a mismatch, since the checks above are EXPECTs and do not leave the test.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sorori
