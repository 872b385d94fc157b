// The run, the clock and the miss rule.
#include <limits>

#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

using CourseRun = CourseTest;

TEST_F(CourseRun, SMarkStartsTheRunOnceAndHidesItself) {
  Module1.ElapsedSeconds = 42;  // a previous run's count stands until the start
  move(kZones[0]);
  EXPECT_FALSE(ctl("Timer1").Enabled);
  EXPECT_EQ(Module1.ElapsedSeconds, 42);
  startRun();
  EXPECT_TRUE(ctl("Timer1").Enabled);
  EXPECT_FALSE(ctl("Command8").Visible);
  EXPECT_EQ(Module1.ElapsedSeconds, 0);
  for (const char* counter : {"Counter1", "Counter2", "Counter3", "Counter4"}) EXPECT_EQ(var(counter), 0);
  // Hidden, the mark takes no more reports: its place is bare background.
  EXPECT_EQ(hitName(kSMark), "(background)");
  rt.runFor(1500);
  startRun();
  EXPECT_EQ(Module1.ElapsedSeconds, 1);
  EXPECT_TRUE(onCourse());
}

TEST_F(CourseRun, ClockChangesOneFullSecondAfterTheStartThenEverySecond) {
  rt.runFor(700);  // time on the course before the start does not count
  startRun();
  rt.runFor(999);
  EXPECT_EQ(ctl("Label8").Caption.get(), "0");
  EXPECT_EQ(Module1.ElapsedSeconds, 0);
  rt.runFor(1);
  EXPECT_EQ(ctl("Label8").Caption.get(), "1");
  EXPECT_EQ(Module1.ElapsedSeconds, 1);
  rt.runFor(999);
  EXPECT_EQ(ctl("Label8").Caption.get(), "1");
  rt.runFor(1);
  EXPECT_EQ(ctl("Label8").Caption.get(), "2");
  rt.runFor(9000);
  EXPECT_EQ(ctl("Label8").Caption.get(), "11");
  EXPECT_EQ(Module1.ElapsedSeconds, 11);
}

TEST_F(CourseRun, ClockStopsAtTheLargestCountInsteadOfWrapping) {
  startRun();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Module1.ElapsedSeconds = kMax - 1;
  rt.runFor(1000);
  EXPECT_EQ(Module1.ElapsedSeconds, kMax);
  EXPECT_EQ(ctl("Label8").Caption.get(), "2147483647");
  rt.runFor(3000);
  EXPECT_EQ(Module1.ElapsedSeconds, kMax);
  EXPECT_EQ(ctl("Label8").Caption.get(), "2147483647");
}

// A point where a deadly block lies on top at load.
struct Deadly {
  const char* block;
  Point at;
};

constexpr Deadly kDeadly[] = {
    {"Command1(7)", {5000, 100}},   {"Command1(31)", {100, 3000}},  {"Command1(19)", {5000, 6000}},
    {"Command1(23)", {2700, 3000}}, {"Command1(49)", {9300, 5600}}, {"Command2(0)", {3100, 1000}},
    {"Command2(1)", {3100, 3000}},  {"Command2(2)", {3100, 5000}},  {"Command4", {4600, 5800}},
    {"Command5", {6300, 5500}},     {"Command9", {8200, 5500}},     {"Command10", {5000, 1800}},
    {"Command11", {3800, 1800}},    {"Command12", {5000, 3000}},    {"Command13", {6500, 1800}},
    {"Command14", {5000, 500}},     {"Command19", {8000, 3000}},    {"Command15", {6700, 3000}},
    {"Command16", {8000, 4300}},    {"Command17", {9000, 3000}},    {"Command18", {8000, 1800}},
    {"Command7", kBlackBlock},
};

TEST_F(CourseRun, EveryDeadlyKindIsHarmlessBeforeTheStartAndLosesDuringTheRun) {
  for (const Deadly& d : kDeadly) {
    SCOPED_TRACE(d.block);
    ASSERT_EQ(hitName(d.at), d.block);
    const auto before = snapshot();
    move(d.at);
    ASSERT_TRUE(onCourse());
    EXPECT_EQ(snapshot(), before);
    startRun();
    move(d.at);
    EXPECT_EQ(screen(), kGameOverScreen);
    enterCourse();
  }
}

// A click loses on bare background at any time, and never on a control: clicked twice, a
// control leaves the course on view.
TEST_F(CourseRun, ClicksLoseOnBareBackgroundOnly) {
  constexpr const char* kBackground = "(background)";
  struct Case {
    const char* target;
    Point at;
    bool duringRun;
  };
  const Case cases[] = {
      {kBackground, {600, 300}, false},   // in the maze
      {kBackground, kBelowBand, false},   // below the band
      {kBackground, {600, 300}, true},
      {kBackground, {9000, 6500}, true},
      {kBackground, kSMark, true},        // on the hidden S mark
      {kBackground, {260, 5890}, true},   // the S mark's left part
      {"Label4", kZones[0], true},      {"Label14", kZones[9], true},  {"Label17", kUpperArea, true},
      {"Label1", kLeftBarZone, true},   {"Label8", {5500, 6700}, true}, {"Label7", {4500, 6700}, true},
      {"Command20", kEMark, true},      {"Command6", kSecondPMark, true},
      {"Command3", kFirstPMark, false}, {"Command7", kBlackBlock, false}, {"Command1(7)", {5000, 100}, false},
      {"Command15", {6500, 2700}, false},
  };
  for (const Case& c : cases) {
    const bool background = std::string_view(c.target) == kBackground;
    SCOPED_TRACE(testing::Message() << c.target << " at " << c.at.x << "," << c.at.y
                                    << (c.duringRun ? " during the run" : " before the start"));
    if (c.duringRun) startRun();
    ASSERT_EQ(hitName(c.at), c.target);
    click(c.at);
    if (background) {
      EXPECT_EQ(screen(), kGameOverScreen);
    } else {
      click(c.at);
      EXPECT_TRUE(onCourse());
    }
    enterCourse();
  }
}

TEST_F(CourseRun, LostCourseIsGoneAndTheCountStands) {
  startRun();
  rt.runFor(3000);
  move({5000, 100});
  ASSERT_EQ(screen(), kGameOverScreen);
  rt.runFor(5000);  // no tick of the unloaded course runs any more
  EXPECT_EQ(Module1.ElapsedSeconds, 3);
  EXPECT_EQ(rt.loadedForms().size(), 1u);
}

// Each program keeps its own run record: a second program started in the same process (as
// the planner starts fresh ones beside a live game) leaves this course's clock alone.
TEST_F(CourseRun, TwoProgramsInOneProcessKeepTheirOwnClocks) {
  startRun();
  rt.runFor(3000);
  ASSERT_EQ(ctl("Label8").Caption.get(), "3");

  ProgramHarness other;
  other.switchTo(kCourseScreen);
  other.move(kSMark);
  other.rt.runFor(1000);
  rt.runFor(1000);

  EXPECT_EQ(ctl("Label8").Caption.get(), "4");
  EXPECT_EQ(Module1.ElapsedSeconds, 4);
  EXPECT_EQ(other.ctl("Label8").Caption.get(), "1");
  EXPECT_EQ(other.Module1.ElapsedSeconds, 1);
}

}  // namespace
}  // namespace sorori::test
