// Tick-for-tick motion of the gates, the sweeper and the crosses, blocks sliding onto a
// resting cursor, and the fresh course on every entry.
#include <array>
#include <cstdlib>
#include <map>

#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

using CourseMotion = CourseTest;

struct GateCase {
  const char* gate;
  const char* rightward;
  const char* leftward;
  int step;
  int start;
  std::vector<std::pair<int, int>> turns;  // (tick, Left) at the end of each leg
};

TEST_F(CourseMotion, GatesSlideBackAndForthBetweenTheirTurningPoints) {
  const GateCase cases[] = {
      {"Command4", "Timer2", "Timer3", 20, 4560, {{241, 9380}, {531, 3580}, {821, 9380}, {1111, 3580}}},
      {"Command5", "Timer4", "Timer5", 22, 6240, {{142, 9364}, {405, 3578}, {668, 9364}, {931, 3578}}},
      {"Command9", "Timer6", "Timer7", 20, 8160, {{61, 9380}, {351, 3580}, {641, 9380}, {931, 3580}}},
  };
  startRun();
  move(kFirstPMark);
  park();
  std::map<std::string, int> left;
  std::map<std::string, int> direction;  // +1 right, -1 left
  std::map<std::string, std::vector<std::pair<int, int>>> turns;
  for (const GateCase& g : cases) {
    left[g.gate] = g.start;
    direction[g.gate] = +1;
  }
  for (int t = 1; t <= 1111; ++t) {
    ticks();
    ASSERT_TRUE(onCourse());
    for (const GateCase& g : cases) {
      const int now = ctl(g.gate).Left;
      ASSERT_EQ(now - left[g.gate], direction[g.gate] * g.step) << g.gate << " tick " << t;
      left[g.gate] = now;
      const bool right = ctl(g.rightward).Enabled, leftward = ctl(g.leftward).Enabled;
      ASSERT_NE(right, leftward) << g.gate << " tick " << t;  // exactly one timer of a gate runs
      const int dir = right ? +1 : -1;
      if (dir != direction[g.gate]) turns[g.gate].push_back({t, now});
      direction[g.gate] = dir;
    }
  }
  for (const GateCase& g : cases) EXPECT_EQ(turns[g.gate], g.turns) << g.gate;
}

TEST_F(CourseMotion, SweeperEntersAtOnceAndStopsWhollyLeftOfTheCourse) {
  startRun();
  move(kUpperArea);
  park();  // below the band, out of its path
  ticks();
  EXPECT_EQ(ctl("Command21").Left, 9680);
  ticks(27);
  EXPECT_EQ(ctl("Command21").Left, -1120);
  EXPECT_TRUE(ctl("Timer24").Enabled);
  ticks();
  EXPECT_EQ(ctl("Command21").Left, -1520);
  EXPECT_FALSE(ctl("Timer24").Enabled);
  // Started again by a later jump into the upper area, it stays where it is.
  move(kUpperArea);
  ticks(5);
  EXPECT_EQ(ctl("Command21").Left, -1520);
  EXPECT_FALSE(ctl("Timer24").Enabled);
  EXPECT_TRUE(onCourse());
}

TEST_F(CourseMotion, SweeperTouchesACursorRestingInTheBand) {
  startRun();
  move(kUpperArea);
  ticks(2);  // 9680, 9280: not yet over x 9000
  ASSERT_TRUE(onCourse());
  ticks();
  EXPECT_EQ(screen(), kGameOverScreen);
}

TEST_F(CourseMotion, GateSlidingOntoARestingCursorLoses) {
  startRun();
  move(kFirstPMark);
  const Point rest{5000, 5300};  // bare lane floor in the red gate's way
  move(rest);
  ASSERT_EQ(hitName(rest), "(background)");
  ticks(9);  // Command4 reaches x 5000 at Left 4760, its tenth tick
  ASSERT_TRUE(onCourse());
  ticks();
  EXPECT_EQ(screen(), kGameOverScreen);
}

// A cursor resting in the upper area survives exactly as long as no cross block covers it.
TEST_F(CourseMotion, CrossSlidingOntoARestingCursorLoses) {
  startRun();
  passThirdPMark();
  const Point rest{4200, 1000};
  move(rest);
  ASSERT_EQ(hitName(rest), "Label17");
  int t = 0;
  while (onCourse() && t < 792) {
    ticks();
    ++t;
    if (onCourse()) {
      ASSERT_EQ(hitName(rest), "Label17") << "tick " << t;
    }
  }
  EXPECT_EQ(screen(), kGameOverScreen);
}

// --- Crosses

constexpr std::array<const char*, 10> kCrossBlocks = {"Command10", "Command11", "Command12", "Command13",
                                                      "Command14", "Command19", "Command15", "Command16",
                                                      "Command17", "Command18"};

struct CrossFigure {
  int tick;
  std::array<Point, 10> at;  // in the order of kCrossBlocks
  const char* blueArmTimer;
  const char* blueCentreTimer;
  const char* redArmTimer;
  const char* redCentreTimer;
};

// Centre timers tick before the arm timers in each period, so at a centre phase change the
// arms already take the new phase's step: between ticks 120 and 792 the blue arms stand
// (+10,-10), (0,-20), (-10,-10) and the red arms the opposite off the ideal offsets; a
// whole centre lap cancels it.
const CrossFigure kFigures[] = {
    {1,
     {{{4560, 1210}, {3740, 1470}, {4820, 2510}, {5860, 1430}, {4780, 390},
       {7320, 2390}, {6500, 2650}, {7580, 3690}, {8620, 2610}, {7540, 1570}}},
     "Timer8", "Timer12", "Timer20", "Timer18"},
    {60,
     {{{4560, 1800}, {4920, 3240}, {6000, 1920}, {4680, 840}, {3600, 2160},
       {7320, 1800}, {7680, 3240}, {8760, 1920}, {7440, 840}, {6360, 2160}}},
     "Timer9", "Timer12", "Timer21", "Timer18"},
    {120,
     {{{4560, 2400}, {6130, 2630}, {4810, 1310}, {3490, 2630}, {4810, 3950},
       {7320, 1200}, {8870, 1450}, {7550, 130}, {6230, 1450}, {7550, 2770}}},
     "Timer10", "Timer13", "Timer22", "Timer19"},
    {396,
     {{{7320, 2400}, {8160, 1900}, {6840, 2020}, {6960, 3340}, {8280, 3220},
       {4560, 1200}, {5400, 740}, {4080, 860}, {4200, 2180}, {5520, 2060}}},
     "Timer10", "Timer14", "Timer22", "Timer16"},
    {792,
     {{{4560, 1200}, {5160, 2400}, {5760, 1080}, {4440, 480}, {3840, 1800},
       {7320, 2400}, {7920, 3600}, {8520, 2280}, {7200, 1680}, {6600, 3000}}},
     "Timer9", "Timer12", "Timer21", "Timer18"},
    {7920,
     {{{4560, 1200}, {3720, 1440}, {4800, 2520}, {5880, 1440}, {4800, 360},
       {7320, 2400}, {6480, 2640}, {7560, 3720}, {8640, 2640}, {7560, 1560}}},
     "Timer8", "Timer12", "Timer20", "Timer18"},
};

// One timer of each chain runs; the counters stay within their phase lengths.
void expectOneTimerPerChain(const std::map<std::string, int>& enabled, int tick) {
  const std::array<std::array<const char*, 4>, 4> chains = {{{"Timer8", "Timer9", "Timer10", "Timer11"},
                                                              {"Timer12", "Timer13", "Timer14", "Timer15"},
                                                              {"Timer16", "Timer17", "Timer18", "Timer19"},
                                                              {"Timer20", "Timer21", "Timer22", "Timer23"}}};
  for (const auto& chain : chains) {
    int running = 0;
    for (const char* name : chain) running += enabled.at(name);
    ASSERT_EQ(running, 1) << chain[0] << " chain at tick " << tick;
  }
}

TEST_F(CourseMotion, CrossesFollowTheirFiguresTickForTick) {
  startRun();
  passThirdPMark();
  std::size_t next = 0;
  for (int t = 1; t <= 7920; ++t) {
    ticks();
    const int blueLeft = ctl("Command10").Left, blueTop = ctl("Command10").Top;
    const int redLeft = ctl("Command19").Left, redTop = ctl("Command19").Top;
    ASSERT_EQ(blueLeft + redLeft, 11880) << "tick " << t;
    ASSERT_EQ(blueTop + redTop, 3600) << "tick " << t;
    std::map<std::string, int> enabled;
    for (int n = 8; n <= 23; ++n) enabled["Timer" + std::to_string(n)] = ctl("Timer" + std::to_string(n)).Enabled;
    expectOneTimerPerChain(enabled, t);
    ASSERT_LT(var("Counter1"), 60);
    ASSERT_LT(var("Counter3"), 60);
    ASSERT_LT(var("Counter2"), 276);
    ASSERT_LT(var("Counter4"), 276);
    if (next < std::size(kFigures) && kFigures[next].tick == t) {
      const CrossFigure& f = kFigures[next++];
      SCOPED_TRACE("tick " + std::to_string(t));
      for (std::size_t i = 0; i < kCrossBlocks.size(); ++i) {
        EXPECT_EQ(ctl(kCrossBlocks[i]).Left, f.at[i].x) << kCrossBlocks[i];
        EXPECT_EQ(ctl(kCrossBlocks[i]).Top, f.at[i].y) << kCrossBlocks[i];
      }
      for (const char* timer : {f.blueArmTimer, f.blueCentreTimer, f.redArmTimer, f.redCentreTimer}) {
        EXPECT_TRUE(ctl(timer).Enabled) << timer;
      }
    }
  }
  EXPECT_EQ(next, std::size(kFigures));
  EXPECT_EQ(var("Counter1"), 0);
  EXPECT_EQ(var("Counter3"), 0);
}

// --- Re-entry

TEST_F(CourseMotion, EveryEntryGivesTheSameFreshCourse) {
  const auto fresh = snapshot();
  // A run with bars pushed, gates moved and frozen, crosses turning and flags set.
  startRun();
  passZones(12);
  for (int i = 0; i < 30; ++i) move({kLeftBarZone.x + (i % 2) * 15, kLeftBarZone.y});
  move(kFirstPMark);
  park();
  ticks(77);
  passThirdPMark();
  ticks(300);
  ASSERT_TRUE(onCourse());
  ASSERT_NE(snapshot(), fresh);
  move({5000, 100});
  ASSERT_EQ(screen(), kGameOverScreen);
  enterCourse();
  EXPECT_EQ(snapshot(), fresh);
  // A run with the sweeper sent across.
  startRun();
  move(kUpperArea);
  park();
  ticks(5);
  ASSERT_NE(snapshot(), fresh);
  move({5000, 100});
  ASSERT_EQ(screen(), kGameOverScreen);
  enterCourse();
  EXPECT_EQ(snapshot(), fresh);
  // And a won run.
  startRun();
  passZones(12);
  passThirdPMark();
  click(kEMark);
  ASSERT_EQ(screen(), kClearScreen);
  enterCourse();
  EXPECT_EQ(snapshot(), fresh);
}

}  // namespace
}  // namespace sorori::test
