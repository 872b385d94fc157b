#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/logical_clock.h"
#include "tests/runtime/test_form.h"

namespace rt::test {
namespace {

using K = ControlKind;

constexpr ControlDesign kControls[] = {
    {.kind = K::Block, .name = "Go", .left = 0, .top = 0, .width = 900, .height = 900},
    {.kind = K::Timer, .name = "Tick", .interval = 16},
    {.kind = K::Timer, .name = "Later", .interval = 100},
};

// A host on a real clock that starts at 5000 ms; the runtime's time starts at 0.
class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestForm(runtime, "A", kControls, log, [](TestForm& f) {
      f.control("Go").onClick([&f] { f.control("Later").Enabled = true; });
    });
    form = &runtime.Load("A");
    runtime.Show(*form);
    log.clear();
  }
  long ticks() const {
    return std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("Tick:", 0) == 0; });
  }

  RecordingHost host;
  Runtime runtime{host};
  Log log;
  Form* form = nullptr;
  static constexpr std::int64_t kStart = 5000;
  LogicalClock clock{runtime, kStart};
};

TEST_F(Clock, WakesAtTheRealTimeOfTheNextDeadline) {
  EXPECT_FALSE(clock.nextWake().has_value());
  form->control("Tick").Enabled = true;
  EXPECT_EQ(clock.nextWake(), kStart + 16);
  EXPECT_EQ(clock.catchUp(kStart + 17), 17);
  EXPECT_EQ(log, Log{"Tick:Timer@16"});
  EXPECT_EQ(clock.nextWake(), kStart + 32);
}

TEST_F(Clock, LatenessUpToTheLimitIsCaughtUpAStallBeyondItIsAPause) {
  struct Row {
    std::int64_t lateness;  // after the deadline at 16
    long ticks;             // run by the wake-up
    std::int64_t paused;
    std::int64_t now;       // logical time after it
  } rows[] = {
      {0, 1, 0, 16},
      {100, 7, 0, 116},
      {LogicalClock::kMaxCatchUpMs, 16, 0, 266},
      {LogicalClock::kMaxCatchUpMs + 1, 1, LogicalClock::kMaxCatchUpMs + 1, 16},
      {3'600'000, 1, 3'600'000, 16},
  };
  for (const Row& r : rows) {
    RecordingHost h;
    Runtime rt{h};
    Log l;
    registerTestForm(rt, "A", kControls, l);
    Form& f = rt.Load("A");
    rt.Show(f);
    l.clear();
    LogicalClock c{rt, kStart};
    f.control("Tick").Enabled = true;
    const std::int64_t wake = kStart + 16 + r.lateness;
    EXPECT_EQ(c.catchUp(wake), r.now) << r.lateness;
    EXPECT_EQ(static_cast<long>(l.size()), r.ticks) << r.lateness;
    EXPECT_EQ(c.paused(), r.paused) << r.lateness;
    // After it the grid goes on: the next tick is one period after the last one, in real
    // time one period after that tick's own real time.
    EXPECT_EQ(c.nextWake(), kStart + r.paused + r.now - r.now % 16 + 16) << r.lateness;
  }
}

TEST_F(Clock, APauseKeepsThePhaseOfEveryChain) {
  form->control("Tick").Enabled = true;
  clock.catchUp(kStart + 40);  // ticks at 16 and 32; Later starts at 40
  runtime.mouseMove(100, 100);
  runtime.mousePress();
  runtime.mouseRelease();
  EXPECT_EQ(runtime.now(), 40);
  clock.catchUp(kStart + 10'000);  // stalled ten seconds: paused, resumes at 48
  EXPECT_EQ(runtime.now(), 48);
  clock.catchUp(kStart + 10'000 - 48 + 40 + 200);  // 200 ms more after the resumption
  EXPECT_EQ(runtime.now(), 240);
  Log later;
  std::copy_if(log.begin(), log.end(), std::back_inserter(later), [](const std::string& s) { return s[0] == 'L'; });
  EXPECT_EQ(later, (Log{"Later:Timer@140", "Later:Timer@240"}));
  EXPECT_EQ(ticks(), 15);  // 16, 32, ..., 240: none lost, none doubled
}

TEST_F(Clock, IdleTimeIsNoStallAndTheClockNeverGoesBack) {
  EXPECT_EQ(clock.catchUp(kStart + 60'000), 60'000);  // nothing ran: time just went on
  EXPECT_EQ(clock.paused(), 0);
  runtime.runFor(500);                               // moved on from outside
  EXPECT_EQ(clock.catchUp(kStart + 60'100), 60'500);
  EXPECT_EQ(clock.catchUp(kStart + 60'110), 60'510);
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

TEST_F(Clock, ALimitHoldsTheClockAndWhatLiesBeyondIsCaughtUpLater) {
  form->control("Tick").Enabled = true;  // deadlines 16, 32, 48, ...
  EXPECT_EQ(clock.catchUp(kStart + 100, 40), 40);
  EXPECT_EQ(ticks(), 2);
  EXPECT_EQ(clock.realTime(40), kStart + 40) << "a hold is no pause";
  EXPECT_EQ(clock.catchUp(kStart + 100, 20), 40) << "a limit already passed changes nothing";
  EXPECT_EQ(clock.catchUp(kStart + 100), 100);
  EXPECT_EQ(ticks(), 6);
  EXPECT_EQ(clock.paused(), 0);
}

}  // namespace
}  // namespace rt::test
