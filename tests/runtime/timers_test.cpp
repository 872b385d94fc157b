/*
 * Drives timers on a virtual clock and checks when they fire, in what order and at what logical
 * time. The fixture loads a form of stopped timers; a test starts some, moves the clock by an
 * amount (runFor) or to a moment (advanceTo), and compares the shared log, whose tick entries
 * carry the time the handler saw. Deadlines count from a start or from the previous deadline, not
 * from the moment the clock was reported. Several tests use the form's onTick hook to change
 * timers, screens or the clock from inside a handler.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/runtime/test_form.h"

namespace rt::test {
namespace {

using K = ControlKind;

// The order of this table matters: timers due at the same instant fire in it, so TimerFast goes
// before TimerA, and TimerA before TimerB.
constexpr ControlDesign kTimers[] = {
    {.kind = K::Timer, .name = "TimerFast", .interval = 1},
    {.kind = K::Timer, .name = "TimerA", .interval = 100},
    {.kind = K::Timer, .name = "TimerB", .interval = 100},
    {.kind = K::Timer, .name = "TimerSecond", .interval = 1000},
    {.kind = K::Timer, .name = "TimerOn", .interval = 50, .enabled = true},
};

// The logical times of the inputs the runtime took.
struct Observed : Observer {
  void input(const Input& in) override { inputs.push_back(in.t); }
  std::vector<std::int64_t> inputs;
};

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestForm(runtime, "A", kTimers, log);
    registerTestForm(runtime, "B", {}, log);
    form = static_cast<TestForm*>(&runtime.Load("A"));
    runtime.Show(*form);
    // Left running, TimerOn would tick every 50 ms and add its own entries and deadlines to what
    // the tests compare.
    form->control("TimerOn").Enabled = false;
    log.clear();
  }
  Control& timer(std::string_view n) { return form->control(n); }
  long count(std::string_view prefix) const {
    return std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }

  RecordingHost host;
  Runtime runtime{host};
  Log log;
  TestForm* form = nullptr;
};

// The clock runs on from row to row, so the starts are 0, 16, 32, 48 and 65: the 17 ms row fires
// at 65 and the last one at 1065. Periods under 16 ms count as 16.
TEST_F(Timers, FirstTickComesOnePeriodAfterTheStartNeverFasterThanTheMinimum) {
  struct Row {
    const char* name;
    int interval;
    std::int64_t first;
  } rows[] = {{"TimerFast", 1, 16}, {"TimerA", 15, 16}, {"TimerA", 16, 16}, {"TimerA", 17, 17}, {"TimerSecond", 1000, 1000}};
  for (const Row& r : rows) {
    Control& t = timer(r.name);
    t.Interval = r.interval;
    const std::int64_t start = runtime.now();
    log.clear();
    t.Enabled = true;
    runtime.runFor(r.first - 1);
    EXPECT_EQ(count(r.name), 0) << r.name << " " << r.interval;
    runtime.runFor(1);
    EXPECT_EQ(log, Log{std::string(r.name) + ":Timer@" + std::to_string(start + r.first)});
    t.Enabled = false;
  }
}

TEST_F(Timers, EnablingARunningTimerChangesNothingStoppingAndStartingRestartsIt) {
  Control& t = timer("TimerA");
  t.Enabled = true;          // at 0: due at 100
  runtime.runFor(60);
  t.Enabled = true;          // running: still due at 100
  runtime.runFor(40);
  EXPECT_EQ(log, Log{"TimerA:Timer@100"});
  runtime.runFor(60);        // 160
  t.Enabled = false;
  t.Enabled = true;          // afresh: due at 260, not 200
  runtime.runFor(99);
  EXPECT_EQ(count("TimerA"), 1);
  runtime.runFor(1);
  EXPECT_EQ(log.back(), "TimerA:Timer@260");
}

TEST_F(Timers, DesignEnabledTimerCountsFromTheLoad) {
  runtime.runFor(10);
  // The first form's TimerOn was stopped in SetUp, so the tick at 60 can only come from this
  // second load. The form is not shown: loading alone starts the timer.
  Form& b = runtime.Load("A");  // TimerOn enabled at design, loaded at 10
  runtime.runFor(50);
  EXPECT_EQ(runtime.deadline(b.control("TimerOn")), 110);
  EXPECT_EQ(log.back(), "TimerOn:Timer@60");
}

TEST_F(Timers, LateReportsOfTheTimeDoNotDrift) {
  Control& t = timer("TimerFast");
  t.Enabled = true;
  // A thousand periods, each report a little late as a real clock is: no drift.
  for (int k = 1; k <= 1000; ++k) runtime.advanceTo(16 * k + (k % 7));
  // The last report comes at 16000 + 1000 % 7 = 16006, yet the next deadline is 16016. A period
  // counted from each late report would push the deadlines back a little every time and lose
  // ticks.
  EXPECT_EQ(count("TimerFast"), 1000);
  EXPECT_EQ(runtime.deadline(t), 16 * 1001);
}

TEST_F(Timers, LateWakeUpFiresEveryDeadlineInOrderEachAtItsOwnTime) {
  timer("TimerFast").Enabled = true;  // 16, 32, ...
  timer("TimerA").Interval = 40;
  timer("TimerA").Enabled = true;     // 40, 80, ...
  runtime.advanceTo(100);             // one wake-up, 100 ms on
  EXPECT_EQ(log, (Log{"TimerFast:Timer@16", "TimerFast:Timer@32", "TimerA:Timer@40", "TimerFast:Timer@48",
                      "TimerFast:Timer@64", "TimerFast:Timer@80", "TimerA:Timer@80", "TimerFast:Timer@96"}));
  EXPECT_EQ(runtime.now(), 100);
  EXPECT_EQ(runtime.deadline(timer("TimerFast")), 112);
  EXPECT_EQ(runtime.deadline(timer("TimerA")), 120);
}

TEST_F(Timers, TimerEnabledInAHandlerCountsFromTheTimeOfItsEvent) {
  // TimerA's first tick (at 100) starts TimerB; a click handler starts TimerSecond.
  form->onTick = [this](Control& t) {
    // TimerA ticks again at 200, 300 and 400, each time just before TimerB, and runs this line
    // again. It works only because enabling a running timer does not restart it; otherwise TimerB
    // would never fire.
    if (t.name() == "TimerA") timer("TimerB").Enabled = true;
  };
  timer("TimerA").Enabled = true;
  runtime.advanceTo(137);  // woke 37 ms after TimerA's deadline
  EXPECT_EQ(runtime.deadline(timer("TimerB")), 200);
  runtime.advanceTo(450);
  EXPECT_EQ(count("TimerB:Timer@200"), 1);
  EXPECT_EQ(count("TimerB:Timer@400"), 1);
  // An input runs at the time the clock was brought to before it.
  constexpr ControlDesign kButton[] = {{.kind = K::Block, .name = "Go", .left = 0, .top = 0, .width = 900, .height = 900},
                                       {.kind = K::Timer, .name = "Started", .interval = 50}};
  // Only a span of kButton is kept, so the array must stay in scope while "C" can be loaded.
  // Capturing f by reference holds because the set-up runs on the heap-allocated form handed to
  // the runtime.
  registerTestForm(runtime, "C", kButton, log, [](TestForm& f) {
    f.control("Go").onClick([&f] { f.control("Started").Enabled = true; });
  });
  Form& c = runtime.Load("C");
  runtime.Show(c);
  runtime.advanceTo(463);
  runtime.mouseMove(100, 100);
  runtime.mousePress();
  runtime.mouseRelease();
  EXPECT_EQ(runtime.deadline(c.control("Started")), 513);
}

TEST_F(Timers, ObserverSeesEveryTickAndInputAtItsLogicalTime) {
  struct Seen : Observer {
    std::vector<std::string> log;
    void tick(const Control& t, std::int64_t at) override { log.push_back(t.name() + "@" + std::to_string(at)); }
    void input(const Input& i) override {
      // The kind is logged as its number: 0 for the moves here, 2 for the press, which reports its
      // position as 0,0.
      log.push_back("input" + std::to_string(static_cast<int>(i.kind)) + " " + std::to_string(i.x) + "," +
                    std::to_string(i.y) + "@" + std::to_string(i.t));
    }
  } seen;
  runtime.observe(seen);
  timer("TimerA").Interval = 40;
  timer("TimerA").Enabled = true;
  runtime.advanceTo(90);
  runtime.mouseMove(30, 45);
  runtime.mouseMove(-1, 45);  // off the window: one report, not a second one for leaving
  runtime.advanceTo(121);
  runtime.mousePress();
  // Taken off before the ticks at 160 and 200, which is why the expected list ends at 121.
  runtime.unobserve(seen);
  runtime.advanceTo(200);
  EXPECT_EQ(seen.log, (std::vector<std::string>{"TimerA@40", "TimerA@80", "input0 30,45@90", "input0 -1,45@90",
                                                "TimerA@120", "input2 0,0@121"}));
}

TEST_F(Timers, VirtualClockFiresEveryDeadlineOnTheWay) {
  timer("TimerFast").Enabled = true;
  timer("TimerSecond").Enabled = true;
  runtime.runFor(16000);
  EXPECT_EQ(count("TimerFast"), 1000);
  EXPECT_EQ(count("TimerSecond"), 16);
}

TEST_F(Timers, SameInstantFiresInDesignOrder) {
  // Started in the reverse of the table's order, so that the order of starting cannot pass for the
  // rule.
  timer("TimerB").Enabled = true;
  timer("TimerA").Enabled = true;
  timer("TimerFast").Interval = 100;
  timer("TimerFast").Enabled = true;
  runtime.runFor(100);
  EXPECT_EQ(log, (Log{"TimerFast:Timer@100", "TimerA:Timer@100", "TimerB:Timer@100"}));
}

TEST_F(Timers, TimerStoppedByAnEarlierHandlerOfTheSameInstantDoesNotFire) {
  form->onTick = [this](Control& t) {
    if (t.name() == "TimerA") timer("TimerB").Enabled = false;
  };
  timer("TimerA").Enabled = true;
  timer("TimerB").Enabled = true;
  runtime.runFor(100);
  EXPECT_EQ(log, Log{"TimerA:Timer@100"});
}

TEST_F(Timers, TimerRestartedByAnEarlierHandlerWaitsItsWholePeriod) {
  form->onTick = [this](Control& t) {
    if (t.name() == "TimerA") {
      timer("TimerB").Enabled = false;
      timer("TimerB").Enabled = true;
    }
  };
  timer("TimerA").Enabled = true;
  timer("TimerB").Enabled = true;
  runtime.runFor(200);
  EXPECT_EQ(count("TimerB"), 0);
  // TimerB is restarted at 100 and again at 200, both times before its own turn.
  EXPECT_EQ(runtime.deadline(timer("TimerB")), 200 + 100);
}

TEST_F(Timers, UnloadDropsTheFormsPendingTicks) {
  // TimerA switches screens at its first tick; TimerB of the same instant is dropped.
  form->onTick = [this](Control& t) {
    if (t.name() != "TimerA") return;
    Form& b = runtime.Load("B");
    runtime.Show(b);
    runtime.Unload(*form);
  };
  timer("TimerA").Enabled = true;
  timer("TimerB").Enabled = true;
  timer("TimerFast").Enabled = true;
  runtime.runFor(1000);
  EXPECT_EQ(count("TimerB"), 0);
  EXPECT_EQ(count("TimerA"), 1);
  EXPECT_EQ(count("TimerFast"), 6);  // 16 .. 96, then gone with the form
  EXPECT_EQ(runtime.currentForm()->name(), "B");
  // "B" has no timers, so a deadline left here could only belong to the unloaded form.
  EXPECT_FALSE(runtime.nextDeadline().has_value());
}

TEST_F(Timers, AFormUnloadedByItsOwnHandlerStartsNoTimerAfterwards) {
  form->onTick = [this](Control& t) {
    if (t.name() != "TimerA") return;
    Form& b = runtime.Load("B");
    runtime.Show(b);
    runtime.Unload(*form);
    // Unload does not cut the handler short, so this line is still reached; it must leave no
    // deadline behind.
    timer("TimerB").Enabled = true;  // still running, but the form is gone
  };
  timer("TimerA").Enabled = true;
  runtime.runFor(100);
  EXPECT_FALSE(runtime.nextDeadline().has_value());
  EXPECT_EQ(count("TimerB"), 0);
}

// A window system may hand over time and input while a handler runs (Qt reports a resize
// from inside the handler that sized the window). Nothing of it runs inside the handler:
// it is taken afterwards, in the order it came, time first, each input at the time by then.
TEST_F(Timers, WhatArrivesWhileAHandlerRunsIsTakenAfterItInOrder) {
  Observed observed;
  runtime.observe(observed);
  bool reported = false;
  form->onTick = [&](Control& t) {
    // The flag limits the hand-over to one tick; a repeat would move the clock and add inputs
    // again.
    if (t.name() != "TimerA" || reported) return;
    reported = true;
    runtime.advanceTo(runtime.now() + 40);  // a late wake-up: TimerFast falls due twice
    runtime.mouseMove(300, 400);
    runtime.userResize(kW, kH);
    log.push_back("TimerA done");
  };
  timer("TimerFast").Enabled = true;
  timer("TimerA").Enabled = true;
  runtime.runFor(100);
  runtime.unobserve(observed);
  EXPECT_EQ(log, (Log{"TimerFast:Timer@16", "TimerFast:Timer@32", "TimerFast:Timer@48", "TimerFast:Timer@64",
                      "TimerFast:Timer@80", "TimerFast:Timer@96", "TimerA:Timer@100", "TimerA done",
                      "TimerFast:Timer@112", "TimerFast:Timer@128", "form:MouseMove", "form:Resize"}));
  // The clock goes from 100 to 140 first, firing 112 and 128 on the way, so both inputs are
  // stamped 140. That is also where the clock stays, past the 100 asked for, with TimerFast next
  // at 128 + 16 = 144.
  EXPECT_EQ(observed.inputs, (std::vector<std::int64_t>{140, 140}));
  EXPECT_EQ(runtime.now(), 140);
  EXPECT_EQ(runtime.nextDeadline(), 144);
}

}  // namespace
}  // namespace rt::test
