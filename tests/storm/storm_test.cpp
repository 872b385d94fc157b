// The storm itself: a seed names one storm, event for event; a storm with the winning plan
// gets to every screen and finds the game sound; a failure names its seed and event and
// carries a scenario that the driver replays.
#include <gtest/gtest.h>

#include <fstream>
#include <variant>

#include "script/reader.h"
#include "tests/support/scenario.h"
#include "tools/storm/storm.h"

namespace sorori::storm {
namespace {

std::vector<Event> winningPlan() {
  std::ifstream in(SORORI_WINNING_RUN);
  auto read = scenario::readScript(in, SORORI_WINNING_RUN);
  if (!std::holds_alternative<std::vector<scenario::Command>>(read)) return {};
  return std::get<std::vector<scenario::Command>>(read);
}

TEST(Storm, ASeedNamesOneStorm) {
  Storm a(42, winningPlan()), b(42, winningPlan()), c(43, winningPlan());
  ASSERT_FALSE(a.run(20000));
  ASSERT_FALSE(b.run(20000));
  ASSERT_FALSE(c.run(20000));
  EXPECT_EQ(a.stats().screens, b.stats().screens);
  EXPECT_EQ(a.stats().virtualMs, b.stats().virtualMs);
  EXPECT_EQ(a.stats().programs, b.stats().programs);
  EXPECT_NE(a.stats().virtualMs, c.stats().virtualMs);
}

TEST(Storm, ReachesEveryScreenAndRestartsTheProgram) {
  const std::vector<Event> plan = winningPlan();
  ASSERT_FALSE(plan.empty());
  Storm storm(7, plan);
  const auto failure = storm.run(100000);
  ASSERT_FALSE(failure) << failure->describe();
  const Stats s = storm.stats();
  EXPECT_EQ(s.events, 100000);
  EXPECT_GT(s.programs, 10);
  EXPECT_GT(s.planEvents, 0);
  for (const char* screen : {"タイトル", "操作説明", "ソロリメイズ", "ゲームオーバー", "ゲームクリア"}) {
    EXPECT_GT(s.screens.count(screen) ? s.screens.at(screen) : 0, 0) << screen;
  }
}

TEST(Storm, RandomSourceIsTheSameEverywhere) {
  // splitmix64 from seed 0: the first outputs are fixed by its definition.
  Random r(0);
  EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4ull);
  Random bounded(5);
  for (int i = 0; i < 1000; ++i) {
    const auto v = bounded.between(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
  }
}

TEST(Storm, EventsAreScriptLinesTheDriverReads) {
  // The events of a run, written as a scenario, play in the driver to the same screen.
  const std::vector<Event> plan = winningPlan();
  std::string script;
  for (const Event& e : plan) {
    if (e.verb != scenario::Verb::Dump) script += scriptLine(e) + "\n";
  }
  script += "dump\n";
  const test::ScriptResult res = test::runScenario(script);
  ASSERT_EQ(res.exitCode, 0) << res.err;
  EXPECT_EQ(res.dumps.back()["screen"].asString(), "タイトル");  // won, cleared, back
}

}  // namespace
}  // namespace sorori::storm
