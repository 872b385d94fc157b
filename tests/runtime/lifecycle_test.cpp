/*
 * Checks how forms live and die in a Runtime: which control the cursor rests on as things move,
 * hide or resize, what a handler may do to its own form, and how the program ends. The test forms'
 * handlers append to a shared log and the recording host keeps its own notes, and each test
 * compares these with what it expects. Time passes only through runFor, so a timer must be enabled
 * and the clock run before it can tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/runtime/test_form.h"

namespace rt::test {
namespace {

using K = ControlKind;

// Slide starts disabled. Despite its interval of 1 it ticks once per 16 ms, which is why the tests
// run the clock in multiples of 16.
constexpr ControlDesign kControls[] = {
    {.kind = K::Block, .name = "Gate", .left = 0, .top = 0, .width = 500, .height = 500},
    {.kind = K::Label, .name = "Zone", .left = 2000, .top = 2000, .width = 1000, .height = 1000},
    {.kind = K::Timer, .name = "Slide", .interval = 1},
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestForm(runtime, "A", kControls, log);
    registerTestForm(runtime, "B", kControls, log);
    // The cast reaches the hooks only TestForm has, such as onTick and onResizeHook.
    form = static_cast<TestForm*>(&runtime.Load("A"));
    runtime.Show(*form);
    // Loading and showing leave entries such as form:Resize, so the log is emptied to start each
    // test from nothing.
    log.clear();
  }
  // Compares whole entries, so a timer entry, which carries its time after an @, is not matched by
  // its bare name.
  long count(std::string_view entry) const { return std::count(log.begin(), log.end(), std::string(entry)); }

  // Declared before the runtime, which is constructed on it.
  RecordingHost host;
  Runtime runtime{host};
  Log log;
  TestForm* form = nullptr;
};

TEST_F(Lifecycle, BlockSlidingUnderARestingCursorReportsOnceAndSoDoesWhatItUncovers) {
  Control& gate = form->control("Gate");
  form->onTick = [&](Control&) { gate.Left = gate.Left + 100; };  // slides right, 100 a tick
  gate.Top = 2000;
  runtime.mouseMove(2550, 2100);  // over the zone
  ASSERT_EQ(log, Log{"Zone:MouseMove"});
  log.clear();
  form->control("Slide").Enabled = true;
  runtime.runFor(16 * 25);  // the gate covers x 2550 from tick 21 (Left 2100) to tick 25
  // Five ticks pass with the gate under the cursor, yet one report comes: it marks a change of
  // what lies there, not each tick.
  EXPECT_EQ(count("Gate:MouseMove"), 1);
  EXPECT_EQ(count("Zone:MouseMove"), 0);
  runtime.runFor(16);       // tick 26 uncovers the zone
  EXPECT_EQ(count("Zone:MouseMove"), 1);
  EXPECT_EQ(count("Gate:MouseMove"), 1);
}

TEST_F(Lifecycle, HidingTheControlUnderTheCursorReportsTheOneBeneath) {
  // This binding replaces the form's logging one, so the handler has to log for itself. The form's
  // report then follows within the same mouseMove, with no timer running.
  form->control("Zone").onMouseMove([&] {
    log.push_back("Zone:MouseMove");
    form->control("Zone").Visible = false;
  });
  runtime.mouseMove(2500, 2500);
  EXPECT_EQ(log, (Log{"Zone:MouseMove", "form:MouseMove"}));
}

TEST_F(Lifecycle, NoRestingReportWithoutACursorInTheWindow) {
  Control& gate = form->control("Gate");
  runtime.mouseMove(600, 100);
  runtime.mouseMove(-10, 100);  // the cursor left the window
  log.clear();
  // The gate now spans 400 to 900 and covers x 600, the cursor's last place inside, so a runtime
  // that still remembered that place would report it.
  gate.Left = 400;
  form->control("Slide").Enabled = true;  // any handler runs the check
  runtime.runFor(16);
  EXPECT_EQ(count("Gate:MouseMove"), 0);
}

TEST(RestingCursor, EveryChangeThatCanAlterWhatItRestsOnIsSeenAndNoOther) {
  // The cursor rests on the zone at (2500, 2500); the gate stands at (0, 0) 500 x 500.
  // One change runs in a tick handler, or two in consecutive ticks.
  using Change = std::function<void(Form&)>;
  // Each entry of ticks runs in its own tick; reports holds the expected MouseMove entries only.
  struct Row {
    const char* what;
    std::vector<Change> ticks;
    Log reports;
  } rows[] = {
      {"a block moved far away", {[](Form& f) { f.control("Gate").Left = 4000; }}, {}},
      {"a block moved onto the cursor",
       {[](Form& f) {
         f.control("Gate").Left = 2200;
         f.control("Gate").Top = 2200;
       }},
       {"Gate:MouseMove"}},
      {"a block widened over the cursor",
       {[](Form& f) { f.control("Gate").Top = 2200; }, [](Form& f) { f.control("Gate").Width = 3000; }},
       {"Gate:MouseMove"}},
      {"a block made taller over the cursor",
       {[](Form& f) { f.control("Gate").Left = 2200; }, [](Form& f) { f.control("Gate").Height = 3000; }},
       {"Gate:MouseMove"}},
      {"a hidden block shown under the cursor",
       {[](Form& f) {
          // Hidden first, so that arriving at the cursor in this tick reports nothing and only the
          // showing in the next one does.
          f.control("Gate").Visible = false;
          f.control("Gate").Left = 2200;
          f.control("Gate").Top = 2200;
        },
        [](Form& f) { f.control("Gate").Visible = true; }},
       {"Gate:MouseMove"}},
      {"the zone hidden", {[](Form& f) { f.control("Zone").Visible = false; }}, {"form:MouseMove"}},
      {"the zone moved off while the form was too small for the cursor",
       {[](Form& f) {
          // At width 2000 the cursor at x 2500 is off the form, so the zone's move goes unreported
          // until the width returns. The last row makes the same trip without moving the zone and
          // expects no report.
          f.Width = 2000;
          f.control("Zone").Left = 5000;
        },
        [](Form& f) { f.Width = kW; }},
       {"form:MouseMove"}},
      {"the form shrunk past the cursor and grown back", {[](Form& f) { f.Width = 2000; }, [](Form& f) { f.Width = kW; }},
       {}},
  };
  for (const Row& r : rows) {
    RecordingHost host;
    Runtime runtime{host};
    Log log;
    std::size_t tick = 0;
    registerTestForm(runtime, "A", kControls, log, [&](TestForm& f) {
      f.onTick = [&](Control&) {
        // Ticks after the last change do nothing; with four run and at most two changes, they
        // would expose a repeated report.
        if (tick < r.ticks.size()) r.ticks[tick++](f);
      };
    });
    Form& form = runtime.Load("A");
    runtime.Show(form);
    runtime.mouseMove(2500, 2500);
    log.clear();
    form.control("Slide").Enabled = true;
    runtime.runFor(16 * 4);
    Log reports;
    // Timer and Resize entries are also logged, so they are filtered out before comparing.
    std::copy_if(log.begin(), log.end(), std::back_inserter(reports),
                 [](const std::string& e) { return e.find(":MouseMove") != std::string::npos; });
    EXPECT_EQ(reports, r.reports) << r.what;
  }
}

TEST_F(Lifecycle, ANewScreenGetsNoReportUntilTheCursorMoves) {
  runtime.mouseMove(2500, 2500);
  // B has a Zone at the same place, so the resting cursor lies over a control it has never
  // reported.
  Form& b = runtime.Load("B");
  runtime.Show(b);
  runtime.Unload(*form);
  log.clear();
  b.control("Slide").Enabled = true;
  runtime.runFor(160);
  EXPECT_EQ(count("Zone:MouseMove"), 0);
  runtime.mouseMove(2500, 2500);
  EXPECT_EQ(count("Zone:MouseMove"), 1);
}

TEST_F(Lifecycle, HandlerThatUnloadsItsOwnFormIsSafeAndDropsQueuedEvents) {
  form->control("Gate").onMouseMove([&] {
    log.push_back("Gate:MouseMove");
    Form& b = runtime.Load("B");
    runtime.Show(b);
    runtime.Unload(*form);
    // Still uses the handler's captures after its form was unloaded, so the running handler has to
    // outlive that form's unloading.
    log.push_back("after unload");
  });
  form->control("Slide").Enabled = true;
  runtime.mouseMove(100, 100);
  EXPECT_EQ(log, (Log{"Gate:MouseMove", "form:Resize", "after unload"}));
  EXPECT_EQ(host.unloaded, Log{"A"});
  EXPECT_EQ(runtime.currentForm()->name(), "B");
  // A's Slide was enabled and due; its deadline went with the form, and B's Slide is off.
  EXPECT_FALSE(runtime.nextDeadline().has_value());
}

TEST_F(Lifecycle, HandlerLoadingFormsAndRebindingOthersRunsOnAndTheNewBindingsHold) {
  form->control("Zone").onClick([&] {
    log.push_back("Zone:Click");
    for (int i = 0; i < 8; ++i) runtime.Load("B");  // the runtime's records grow
    // Rebinds other targets from inside a running handler; the clicks below must reach the new
    // bindings.
    form->control("Gate").onClick([&] { log.push_back("Gate:Rebound"); });
    form->onClick([&] { log.push_back("form:Rebound"); });
    log.push_back("Zone:Click done");
  });
  runtime.mouseMove(2500, 2500);
  runtime.mousePress();
  runtime.mouseRelease();
  runtime.mouseMove(100, 100);
  runtime.mousePress();
  runtime.mouseRelease();
  runtime.mouseMove(5000, 5000);
  runtime.mousePress();
  runtime.mouseRelease();
  EXPECT_EQ(count("Zone:Click done"), 1);
  EXPECT_EQ(count("Gate:Rebound"), 1);
  EXPECT_EQ(count("form:Rebound"), 1);
  // Form A and eight separate Bs: loading a name again makes another form.
  EXPECT_EQ(static_cast<int>(runtime.loadedForms().size()), 9);
}

TEST_F(Lifecycle, SizeRuleSettlesAfterOneChangeOfEachDimension) {
  // Setting a dimension to the value it already has must raise no Resize, or this hook would set
  // itself off without end.
  form->onResizeHook = [&] {
    form->Width = kW;
    form->Height = kH;
  };
  runtime.userResize(12000, 9000);
  EXPECT_EQ(form->Width, kW);
  EXPECT_EQ(form->Height, kH);
  EXPECT_EQ(host.resized, 2);  // Width once, Height once
  EXPECT_EQ(count("form:Resize"), 3);  // the user's, then one per changed dimension
  log.clear();
  runtime.userResize(kW, kH);  // already the design size: one Resize, nothing changes
  EXPECT_EQ(count("form:Resize"), 1);
  EXPECT_EQ(host.resized, 2);
}

TEST_F(Lifecycle, ResizeWithoutTheRuleStands) {
  runtime.userResize(12000, 9000);
  EXPECT_EQ(form->Width, 12000);
  EXPECT_EQ(form->clientWidth(), 12000 - kFrameWidth);
  // The host is told of sizes set by code, not of the user's own resize.
  EXPECT_EQ(host.resized, 0);
}

TEST_F(Lifecycle, ClosingTheOnlyWindowEndsTheProgram) {
  runtime.userClose();
  EXPECT_TRUE(runtime.ended());
  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(runtime.currentForm(), nullptr);
  runtime.mouseMove(10, 10);  // nothing runs any more
  runtime.runFor(1000);
  // The log was not cleared after userClose, so this also shows that closing logged nothing.
  EXPECT_TRUE(log.empty());
}

TEST_F(Lifecycle, EndFromAHandlerStopsEverything) {
  form->control("Gate").onClick([&] { runtime.End(); });
  // Leaves a tick pending when End is called, so the later runFor proves it was dropped.
  form->control("Slide").Enabled = true;
  runtime.mouseMove(100, 100);
  runtime.mousePress();
  runtime.mouseRelease();
  EXPECT_TRUE(runtime.ended());
  EXPECT_EQ(host.ended, 1);
  log.clear();
  runtime.runFor(1000);
  EXPECT_TRUE(log.empty());
}

TEST_F(Lifecycle, MovesDamageTheOldAndNewRectanglesOnly) {
  host.damage.clear();
  Control& gate = form->control("Gate");
  gate.Left = 20;
  // The two rectangles overlap from 20 to 500 but are reported separately, old place first.
  EXPECT_EQ(host.damage, (std::vector<Rect>{{0, 0, 500, 500}, {20, 0, 500, 500}}));
  host.damage.clear();
  gate.Left = 20;  // no change, no damage
  form->control("Slide").Enabled = true;  // timers draw nothing
  EXPECT_TRUE(host.damage.empty());
}

}  // namespace
}  // namespace rt::test
