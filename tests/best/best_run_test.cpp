// The best run: kept from a won run faster than the one kept, as a scenario that plays the
// same run again; slower and lost runs leave it; a file that cannot be used is put aside.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/best/best_run.h"
#include "app/program.h"
#include "frame/screen_flow.h"
#include "script/reader.h"
#include "script/scenario.h"
#include "tests/support/file_size_limit.h"
#include "tools/summary/run_summary.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& winningRun() {
  static const std::string text = fileText(fs::path(SORORI_SCENARIOS) / "solver" / "winning_run.scn");
  return text;
}

// The winning run with a rest of `ms` in the left maze, where nothing moves yet: the same
// run, `ms` slower.
std::string slowerWin(int ms) {
  std::string text = winningRun();
  const std::string at = "move 360 5400  # on Label4: checkpoint 1\n";
  const std::size_t i = text.find(at);
  if (i == std::string::npos) return {};
  text.insert(i + at.size(), "wait " + std::to_string(ms) + "\n");
  return text;
}

const std::string kLostRun = "click 4920 3960\ntick 1\nmove 360 6000\ntick 1\nmove 0 0\nwait 1000\n";

// A folder of its own for each test, as XDG_DATA_HOME would be.
class BestRunTest : public ::testing::Test {
 protected:
  BestRunTest() {
    char tmpl[] = "/tmp/sorori-best-XXXXXX";
    dir = ::mkdtemp(tmpl);
    path = dir / "sorori-maze" / "best.scn";
  }
  ~BestRunTest() override { fs::remove_all(dir); }

  // Plays `script` on a fresh game with the keeper watching; returns the lines it said.
  std::vector<std::string> play(const std::string& script) {
    HeadlessProgram program;
    std::vector<std::string> said;
    BestRunKeeper keeper(program, {path, "9.9", [this] { return "2026-12-19T00:00:" + std::to_string(10 + stamp++) + "Z"; }},
                         [&](const BestRunOutcome& outcome) { said.push_back(lineOf(outcome)); });
    std::istringstream in(script);
    auto commands = scenario::readScript(in, "test");
    EXPECT_TRUE(std::holds_alternative<std::vector<scenario::Command>>(commands));
    if (auto* cs = std::get_if<std::vector<scenario::Command>>(&commands)) {
      for (const auto& c : *cs) {
        if (program.runtime().ended()) break;
        scenario::carryOut(program.runtime(), c);
      }
    }
    keeper.settle();
    return said;
  }
  BestRun kept() const {
    const BestRunFile f = readBestRun(path);
    EXPECT_TRUE(std::holds_alternative<BestRun>(f)) << (std::holds_alternative<UnusableBestRun>(f)
                                                            ? std::get<UnusableBestRun>(f).why
                                                            : "nothing kept");
    return std::holds_alternative<BestRun>(f) ? std::get<BestRun>(f) : BestRun{};
  }
  std::vector<fs::path> folder() const {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(path.parent_path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir, path;
  int stamp = 0;
};

TEST_F(BestRunTest, AWonRunIsKeptAndPlaysBackToTheSameClearTime) {
  const auto said = play(winningRun());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "a new best run: 9 s, kept in \"" + path.string() + "\"");
  const BestRun best = kept();
  EXPECT_EQ(best.seconds, 9);
  EXPECT_EQ(best.setAt, "2026-12-19T00:00:10Z");
  // The driver's own summary of the kept file names the same clear time.
  std::istringstream in(best.text);
  auto summary = summarize(in, path.string());
  ASSERT_TRUE(std::holds_alternative<ScenarioSummary>(summary));
  const auto& runs = std::get<ScenarioSummary>(summary).runs;
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].screen, kClearScreen);
  EXPECT_EQ(runs[0].clearSeconds, 9);
  // Nothing is left beside it but the lock.
  EXPECT_EQ(folder(), (std::vector<fs::path>{"best.scn", "best.scn.lock"}));
}

TEST_F(BestRunTest, OnlyAFasterWinReplacesTheBest) {
  struct Row {
    const char* what;
    std::string script;
    int keptSeconds;
    const char* keptSetAt;
  };
  const Row rows[] = {
      {"first win, 2 s slow", slowerWin(2000), 11, "2026-12-19T00:00:10Z"},
      {"slower still", slowerWin(4000), 11, "2026-12-19T00:00:10Z"},
      {"a lost run", kLostRun, 11, "2026-12-19T00:00:10Z"},
      {"faster", winningRun(), 9, "2026-12-19T00:00:12Z"},
      {"a tie keeps the older", winningRun(), 9, "2026-12-19T00:00:12Z"},
  };
  for (const Row& r : rows) {
    play(r.script);
    const BestRun best = kept();
    EXPECT_EQ(best.seconds, r.keptSeconds) << r.what;
    EXPECT_EQ(best.setAt, r.keptSetAt) << r.what;
  }
}

TEST_F(BestRunTest, WithinTheSameSecondTheShorterRunIsTheBest) {
  // The stored winning run clears in 9.168 s, on the clock 9 s; with a rest of 800 ms it
  // clears in 9.968 s, on the clock 9 s as well.
  struct Row {
    const char* what;
    std::string script;
    const char* keptSetAt;
  };
  const Row rows[] = {
      {"first win, 0.8 s slower", slowerWin(800), "2026-12-19T00:00:10Z"},
      {"0.8 s faster, the same second", winningRun(), "2026-12-19T00:00:11Z"},
      {"0.5 s slower, the same second", slowerWin(500), "2026-12-19T00:00:11Z"},
      {"the same run again: a tie keeps the older", winningRun(), "2026-12-19T00:00:11Z"},
  };
  for (const Row& r : rows) {
    play(r.script);
    const BestRun best = kept();
    EXPECT_EQ(best.seconds, 9) << r.what;
    EXPECT_EQ(best.setAt, r.keptSetAt) << r.what;
  }
}

TEST_F(BestRunTest, AFileThatCannotBeUsedIsPutAsideNeverOverwritten) {
  struct Row {
    const char* what;
    std::string text;
    std::string why;
  };
  const std::string header = "# ソロリメイズ: the best run, kept by sorori-maze 9.9\n# best: 3 s, set x\n";
  const Row rows[] = {
      {"not a kept run", "move 1 2\n", "holds no best run of this game"},
      {"a line the driver refuses", header + "click 4920 3960\nfly 1 2\n", "does not play to the clear screen"},
      {"a clear time it does not reach", header + winningRun().substr(winningRun().find("click")),
       "plays to a clear time of 9 s, not the 3 s it names"},
  };
  for (const Row& r : rows) {
    fs::remove_all(path.parent_path());
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << r.text;
    stamp = 0;
    const auto said = play(winningRun());
    ASSERT_EQ(said.size(), 2u) << r.what;
    const fs::path aside = path.string() + ".unusable-2026-12-19T000010Z";
    EXPECT_EQ(said[0], "the best run file \"" + path.string() + "\" " + r.why + "; it is kept as \"" + aside.string() + "\"")
        << r.what;
    EXPECT_EQ(fileText(aside), r.text) << r.what;
    EXPECT_EQ(kept().seconds, 9) << r.what;
  }
}

// A disk that fills up while the new best is written (the file size limit stands in for
// it): the kept best stays whole, and nothing is left beside it.
TEST_F(BestRunTest, AWriteThatFailsLeavesTheKeptBestAsItWas) {
  play(slowerWin(2000));
  const std::string before = fileText(path);
  ASSERT_FALSE(before.empty());
  std::vector<std::string> said;
  {
    const test::FileSizeLimit full(400);
    said = play(winningRun());
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "cannot write the best run beside \"" + path.string() + "\": File too large");
  EXPECT_EQ(fileText(path), before);
  EXPECT_EQ(folder(), (std::vector<fs::path>{"best.scn", "best.scn.lock"}));
}

TEST_F(BestRunTest, GamesFinishingAtOnceLeaveTheFastestWhole) {
  // Won runs of 9 to 16 s, kept by eight games at once in a shuffled order.
  std::vector<BestRun> runs;
  for (int s = 9; s <= 16; ++s) runs.push_back({s, 0, "t" + std::to_string(s), bestRunText("9.9", s, "t", "")});
  std::shuffle(runs.begin(), runs.end(), std::mt19937(7));
  // Their texts need not play: keepIfFaster compares what is kept, which must play, so the
  // fastest is the stored winning run itself and the others claim slower times.
  for (BestRun& r : runs) {
    r.text = "# ソロリメイズ: the best run, kept by sorori-maze 9.9\n# best: " + std::to_string(r.seconds) +
             " s, set t\n" + slowerWin((r.seconds - 9) * 1000).substr(winningRun().find("click"));
  }
  std::vector<std::thread> games;
  for (const BestRun& r : runs) games.emplace_back([&, r] { keepIfFaster(path, r, nullptr); });
  for (auto& g : games) g.join();
  EXPECT_EQ(kept().seconds, 9);
  EXPECT_EQ(folder(), (std::vector<fs::path>{"best.scn", "best.scn.lock"}));
}

TEST_F(BestRunTest, WhereTheBestIsKept) {
  struct Row {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Row rows[] = {
      {"/data", "/home/p", "/data/sorori-maze/best.scn"},
      {nullptr, "/home/p", "/home/p/.local/share/sorori-maze/best.scn"},
      {"", "/home/p", "/home/p/.local/share/sorori-maze/best.scn"},
      {"relative/dir", "/home/p", "/home/p/.local/share/sorori-maze/best.scn"},
      {nullptr, nullptr, ""},
  };
  const std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Row& r : rows) {
    r.xdg ? ::setenv("XDG_DATA_HOME", r.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    r.home ? ::setenv("HOME", r.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(bestRunPath().string(), r.expected) << (r.xdg ? r.xdg : "(unset)");
  }
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (xdg.empty()) ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace sorori
