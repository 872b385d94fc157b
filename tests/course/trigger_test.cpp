// The trigger marks and zones: P marks, bar zones and the guard of the upper area.
#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

using CourseTriggers = CourseTest;

TEST_F(CourseTriggers, NoTriggerActsBeforeTheStart) {
  const auto fresh = snapshot();
  // The first P mark comes round again last, so the snapshot also shows whether passing the other
  // triggers had armed it.
  for (Point p : {kFirstPMark, kSecondPMark, kBlackBlock, kLeftBarZone, kRightBarZone, kUpperArea, kFirstPMark}) {
    move(p);
    move({p.x + 15, p.y});
  }
  ASSERT_TRUE(onCourse());
  EXPECT_EQ(snapshot(), fresh);
}

TEST_F(CourseTriggers, SecondPMarkWaitsForTheFirstAndTheBlackBlockStaysDeadly) {
  startRun();
  // Without the first P mark the second neither hides nor turns the black block, so the next move
  // there still loses.
  move(kSecondPMark);
  EXPECT_TRUE(ctl("Command6").Visible);
  EXPECT_EQ(ctl("Command7").BackColor.get(), kBlack);
  move(kBlackBlock);
  EXPECT_EQ(screen(), kGameOverScreen);
}

TEST_F(CourseTriggers, FirstPMarkStartsTheGatesAndHidesItself) {
  startRun();
  move(kFirstPMark);
  EXPECT_FALSE(ctl("Command3").Visible);
  for (const char* t : {"Timer2", "Timer4", "Timer6"}) EXPECT_TRUE(ctl(t).Enabled) << t;
  // Timer3, Timer5 and Timer7 drive the gates leftward and must rest while their rightward
  // partners run; the sweeper and the crosses wait for other triggers.
  for (const char* t : {"Timer3", "Timer5", "Timer7", "Timer24", "Timer8", "Timer12"}) {
    EXPECT_FALSE(ctl(t).Enabled) << t;
  }
}

TEST_F(CourseTriggers, ThirdPMarkFreezesTheGatesStartsTheCrossesAndSetsItsFlags) {
  startRun();
  move(kFirstPMark);
  park();
  ticks(50);
  move(kSecondPMark);
  EXPECT_FALSE(ctl("Command6").Visible);
  EXPECT_EQ(ctl("Command7").BackColor.get(), kLightYellow);
  EXPECT_TRUE(ctl("Command7").Visible);
  // Read before the black block is touched: no tick passes in between, so these are the places
  // where the gates must freeze.
  const int red = ctl("Command4").Left, blue = ctl("Command5").Left, yellow = ctl("Command9").Left;
  // The red gate first turns at tick 241, so 50 ticks of 20 all go right: 4560 + 1000 = 5560.
  EXPECT_EQ(red, 4560 + 50 * 20);
  move(kBlackBlock);
  park();
  ASSERT_TRUE(onCourse());
  EXPECT_FALSE(ctl("Command7").Visible);
  EXPECT_EQ(var("Pass13"), 1);
  EXPECT_EQ(var("Pass14"), 1);
  // Timer1 is left out because the clock runs throughout. Of the rest, one arm and one centre
  // timer start for each cross, and all six gate timers are off.
  for (int n = 2; n <= 23; ++n) {
    const std::string t = "Timer" + std::to_string(n);
    const bool started = t == "Timer8" || t == "Timer12" || t == "Timer18" || t == "Timer20";
    EXPECT_EQ(ctl(t).Enabled.get(), started) << t;
  }
  ticks(100);
  EXPECT_EQ(ctl("Command4").Left, red);
  EXPECT_EQ(ctl("Command5").Left, blue);
  EXPECT_EQ(ctl("Command9").Left, yellow);
  // Frozen gates are still deadly.
  move({red + 100, 5800});
  EXPECT_EQ(screen(), kGameOverScreen);
}

TEST_F(CourseTriggers, GatesUncoverTheWallsTheyHid) {
  startRun();
  move(kFirstPMark);
  park();
  // Twenty ticks bring the left edges to 4960, 6680 and 8560, each past its point below.
  ticks(20);
  const Point hidden[] = {{4600, 5300}, {6300, 5500}, {8200, 5500}};
  const char* walls[] = {"Command1(40)", "Command1(43)", "Command1(47)"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hitName(hidden[i]), walls[i]);
  move(hidden[1]);
  EXPECT_EQ(screen(), kGameOverScreen);
}

// The bars close in on the side the cursor uses, one step past the limit and no further.
TEST_F(CourseTriggers, BarZonesPushTheBarsUpToTheirLimits) {
  struct Case {
    const char* zone;
    Point at;
    // The bars start at Left 3000 and move 2 a report: 3000 - 56 * 2 = 2888, and 3000 + 91 * 2 =
    // 3182.
    int moves;  // moves that still push
    int limit;  // where the bars come to rest
    int back;   // after one move over the other zone
  };
  const Case cases[] = {
      {"Label1", kLeftBarZone, 56, 2888, 2890},
      {"Label3", kRightBarZone, 91, 3182, 3180},
      {"Label3", {3125, 2000}, 91, 3182, 3180},  // where the zones overlap, the right one acts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.at.x));
    ASSERT_EQ(hitName(c.at), c.zone);
    startRun();
    int moves = 0;
    // 200 is more than any case needs, so the loop ends by the break once a report leaves the bar
    // still.
    for (int i = 0; i < 200; ++i) {
      const int before = ctl("Command2", 0).Left;
      move({c.at.x + (i % 2) * 15, c.at.y});
      const int after = ctl("Command2", 0).Left;
      if (after == before) break;
      ++moves;
      EXPECT_EQ(std::abs(after - before), 2);
    }
    EXPECT_EQ(moves, c.moves);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ctl("Command2", i).Left, c.limit) << i;
    // A limit below 3000 means the bars were pushed left, so the right zone must bring them back
    // one step, 2888 to 2890.
    move(c.limit < 3000 ? kRightBarZone : kLeftBarZone);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ctl("Command2", i).Left, c.back) << i;
    ASSERT_TRUE(onCourse());
    enterCourse();
  }
}

TEST_F(CourseTriggers, UpperAreaStartsTheSweeperOnlyBeforeTheThirdPMark) {
  startRun();
  passThirdPMark();
  move(kUpperArea);
  EXPECT_FALSE(ctl("Timer24").Enabled);
  // A fresh course clears the third P mark's flags, so the same move now starts the sweeper.
  enterCourse();
  startRun();
  move(kUpperArea);
  EXPECT_TRUE(ctl("Timer24").Enabled);
}

}  // namespace
}  // namespace sorori::test
