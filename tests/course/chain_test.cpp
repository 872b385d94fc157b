// The checkpoint chain and the goal.
#include <string>

#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

class ChainTest : public CourseTest {
 protected:
  // Pass1..Pass12 as digits, e.g. "111000000000".
  std::string flags() const {
    std::string s;
    for (int n = 1; n <= 12; ++n) s += std::to_string(var("Pass" + std::to_string(n)));
    return s;
  }
};

TEST_F(ChainTest, CrossingZonesBeforeTheStartSetsNothing) {
  passZones(12);
  EXPECT_EQ(flags(), "000000000000");
  startRun();
  EXPECT_EQ(flags(), "000000000000");
  passZones(12);
  EXPECT_EQ(flags(), "111111111111");
}

TEST_F(ChainTest, ChainOnlyGrowsInOrder) {
  startRun();
  move(kZones[1]);  // zone 2 before zone 1
  EXPECT_EQ(flags(), "000000000000");
  move(kZones[0]);
  EXPECT_EQ(flags(), "100000000000");
  move(kZones[2]);  // zone 3 skips zone 2
  EXPECT_EQ(flags(), "100000000000");
  move(kZones[1]);
  move(kZones[2]);
  EXPECT_EQ(flags(), "111000000000");
  move(kZones[0]);  // passing again changes nothing
  move(kZones[11]);
  EXPECT_EQ(flags(), "111000000000");
  for (int n = 3; n < 12; ++n) move(kZones[n]);
  EXPECT_EQ(flags(), "111111111111");
  EXPECT_EQ(var("Pass13"), 0);
  EXPECT_EQ(var("Pass14"), 0);
}

// Every zone waits for its predecessor: with zones 1..n-2 passed, zone n sets nothing
// until zone n-1 has been passed.
TEST_F(ChainTest, EveryZoneNeedsItsPredecessor) {
  for (int n = 2; n <= 12; ++n) {
    SCOPED_TRACE("zone " + std::to_string(n));
    startRun();
    passZones(n - 2);
    const std::string before = flags();
    move(kZones[n - 1]);
    EXPECT_EQ(flags(), before);
    move(kZones[n - 2]);
    move(kZones[n - 1]);
    const auto set = static_cast<std::size_t>(n);
    EXPECT_EQ(flags(), std::string(set, '1') + std::string(12 - set, '0'));
    enterCourse();
  }
}

TEST_F(ChainTest, HiddenSecondPMarkUncoversZoneTenUnderTheCursor) {
  startRun();
  passZones(9);
  move(kFirstPMark);
  // Zone 10 lies under the second P mark; hidden, the mark hands the resting cursor to it.
  ASSERT_EQ(hitName({5400, 5750}), "Command6");
  move({5400, 5750});
  EXPECT_FALSE(ctl("Command6").Visible);
  EXPECT_EQ(hitName({5400, 5750}), "Label14");
  EXPECT_EQ(var("Pass10"), 1);
}

// The E mark wins only with the run on, the chain complete and the third P mark passed.
TEST_F(ChainTest, EMarkWinsOnlyWithEveryFlagSet) {
  struct Case {
    bool run;
    int zones;
    bool thirdPMark;
    bool wins;
  };
  const Case cases[] = {
      {false, 0, false, false}, {true, 0, false, false}, {true, 12, false, false},
      {true, 11, true, false},  {true, 0, true, false},  {true, 12, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("run " + std::to_string(c.run) + " zones " + std::to_string(c.zones) + " P " +
                 std::to_string(c.thirdPMark));
    if (c.run) startRun();
    passZones(c.zones);
    if (c.thirdPMark) passThirdPMark();
    click(kEMark);
    if (c.wins) {
      EXPECT_EQ(screen(), kClearScreen);
    } else {
      EXPECT_TRUE(onCourse());
    }
    enterCourse();
  }
}

TEST_F(ChainTest, FailedClickCanBeRepeatedOnceTheChainIsComplete) {
  startRun();
  rt.runFor(2500);
  passThirdPMark();  // the third P mark first, with a gap in the chain
  click(kEMark);
  ASSERT_TRUE(onCourse());
  passZones(12);
  click(kEMark);
  EXPECT_EQ(screen(), kClearScreen);
  EXPECT_EQ(Module1.ElapsedSeconds, 2);  // the count of the last tick before the click
}

TEST_F(ChainTest, EMarkCornerUnderTheRedCrossIsTheCross) {
  const Point corner{6500, 2700};
  startRun();
  passZones(12);
  passThirdPMark();
  click(corner);  // the move onto the corner already touches the red cross
  EXPECT_EQ(screen(), kGameOverScreen);
}

}  // namespace
}  // namespace sorori::test
