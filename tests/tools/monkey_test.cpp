// A monkey at the mouse: random moves, clicks, presses, releases, resizes, waits and closes
// from the title onward. Whatever it does, the program must keep a consistent state: one
// screen on view (or none once ended), the window the design size on the four screens
// with the size rule, and no crash.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/scenario.h"

namespace sorori::test {
namespace {

std::string randomScript(std::mt19937& rng, int commands) {
  std::ostringstream s;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < commands; ++i) {
    const int r = pick(0, 99);
    if (r < 40) {
      s << "move " << pick(-300, 10200) << ' ' << pick(-300, 7500) << '\n';
    } else if (r < 60) {
      s << "click " << pick(0, 9854) << ' ' << pick(0, 7154) << '\n';
    } else if (r < 67) {
      s << (pick(0, 1) ? "press\n" : "release\n");
    } else if (r < 87) {
      s << "tick " << pick(1, 40) << '\n';
    } else if (r < 93) {
      s << "wait " << pick(0, 9000) << '\n';
    } else if (r < 97) {
      s << "resize " << pick(0, 20000) << ' ' << pick(0, 20000) << '\n';
    } else if (r < 98) {
      s << "close\n";
      break;
    }
    s << "dump\n";
  }
  return s.str();
}

TEST(Monkey, RandomInputNeverBreaksTheProgram) {
  const std::set<std::string> screens{"タイトル", "操作説明", "ソロリメイズ", "ゲームオーバー", "ゲームクリア"};
  std::mt19937 rng(20261218);
  std::set<std::string> seen;
  for (int run = 0; run < 150; ++run) {
    const std::string script = randomScript(rng, 250);
    const ScriptResult res = runScenario(script);
    if (res.exitCode != 0) {
      // "NO" on the game-over screen ends the program; the next command is then refused.
      ASSERT_EQ(res.exitCode, 2) << res.err;
      ASSERT_NE(res.err.find("the program has ended"), std::string::npos) << res.err;
      ASSERT_FALSE(res.dumps.empty());
      EXPECT_TRUE(res.dumps.back()["screen"].isNull());
    }
    for (const Json& d : res.dumps) {
      if (d["screen"].isNull()) {
        EXPECT_TRUE(d["window"].isNull());
        continue;
      }
      const std::string& screen = d["screen"].asString();
      seen.insert(screen);
      ASSERT_TRUE(screens.count(screen)) << screen;
      if (screen != "操作説明") {
        EXPECT_EQ(d["window"]["width"].asInt(), 9975) << screen;
        EXPECT_EQ(d["window"]["height"].asInt(), 7665) << screen;
      }
      EXPECT_GE(d["vars"]["ElapsedSeconds"].asInt(), 0);
    }
  }
  // The monkey got around: every screen but the clear screen (which needs a won run) was
  // reached.
  EXPECT_EQ(seen, (std::set<std::string>{"タイトル", "操作説明", "ソロリメイズ", "ゲームオーバー"}));
}

// The same monkey let loose in the middle of a winning run: gates sliding, crosses
// revolving, the clear screen and its return to the title.
TEST(Monkey, RandomInputDuringAWinningRun) {
  std::ifstream file(SORORI_WINNING_RUN);
  ASSERT_TRUE(file) << SORORI_WINNING_RUN;
  std::vector<std::string> plan;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("#>", 0) != 0) plan.push_back(line);
  }
  std::mt19937 rng(1218);
  std::set<std::string> seen;
  for (int run = 0; run < 60; ++run) {
    const auto cut = std::uniform_int_distribution<std::size_t>(1, plan.size())(rng);
    std::string script;
    for (std::size_t i = 0; i < cut; ++i) script += plan[i] + "\n";
    script += randomScript(rng, 120);
    const ScriptResult res = runScenario(script);
    if (res.exitCode != 0) {
      ASSERT_EQ(res.exitCode, 2) << res.err;
      ASSERT_NE(res.err.find("the program has ended"), std::string::npos) << res.err;
    }
    for (const Json& d : res.dumps) {
      if (d["screen"].isString()) seen.insert(d["screen"].asString());
      EXPECT_GE(d["vars"]["ElapsedSeconds"].asInt(), 0);
    }
  }
  EXPECT_TRUE(seen.count("ゲームクリア"));
}

}  // namespace
}  // namespace sorori::test
