// The host core both hosts stand on: the form on view through shows and unloads, nothing
// after the end of the program, and pointer input turned into the runtime's reports.

#include <gtest/gtest.h>

#include "runtime/host_core.h"
#include "tests/runtime/test_form.h"

namespace rt::test {
namespace {

using K = ControlKind;

constexpr ControlDesign kControls[] = {
    {.kind = K::Block, .name = "Command1", .left = 1000, .top = 1000, .width = 1000, .height = 1000},
};

// A host that only notes what the core hands it.
struct NotingHost : HostCore {
  Log calls;
  void adopt(Form& f) override { calls.push_back("adopt " + f.name()); }
  void cameOnView(Form& f) override { calls.push_back("on view " + f.name()); }
  void resized(Form& f) override { calls.push_back("resized " + f.name()); }
  void captioned(Form& f) override { calls.push_back("captioned " + f.name()); }
  void damaged(const Rect&) override { calls.push_back("damaged"); }
  void closed() override { calls.push_back("closed"); }
  void attached() override { calls.push_back("attached"); }
  void detached() override { calls.push_back("detached"); }
  std::int64_t realNow() const override { return real; }
  std::int64_t real = 0;

  using HostCore::catchUp;
  using HostCore::userMove;
  using HostCore::userPress;
  using HostCore::userRelease;
  using HostCore::leave;
  using HostCore::move;
  using HostCore::press;
  using HostCore::release;
};

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestForm(runtime, "A", kControls, log);
    registerTestForm(runtime, "B", {}, log);
    host.attach(runtime, 0);
  }
  NotingHost host;
  Runtime runtime{host};
  Log log;
};

TEST_F(Core, TheFormOnViewIsTheLastShownAndWhatIsLeftWhenItGoes) {
  Form& a = runtime.Load("A");
  runtime.Show(a);
  Form& b = runtime.Load("B");
  runtime.Show(b);
  EXPECT_EQ(host.form(), &b);
  host.calls.clear();
  // What happens to a form not on view is none of the window's business.
  a.Caption = "other";
  runtime.Unload(a);
  EXPECT_EQ(host.calls, Log{});
  b.Caption = "new";
  EXPECT_EQ(host.calls, Log{"captioned B"});
  host.calls.clear();
  Form& again = runtime.Load("A");
  runtime.Show(again);
  runtime.Unload(again);
  EXPECT_EQ(host.calls, (Log{"adopt A", "on view A", "adopt B"})) << "B is on view again";
  EXPECT_EQ(host.form(), &b);
}

TEST_F(Core, AfterTheEndNothingComesOnViewAndNoInputGoesIn) {
  runtime.Show(runtime.Load("A"));
  runtime.End();
  EXPECT_TRUE(host.ended());
  EXPECT_EQ(host.form(), nullptr);
  EXPECT_EQ(host.calls.back(), "closed");
  host.calls.clear();
  log.clear();
  EXPECT_FALSE(host.catchUp(1000));
  host.move(1500, 1500);
  host.press(1500, 1500);
  host.release(1500, 1500);
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(host.calls, Log{});
}

// Reports come only when the pointer reaches another point; a button counts where it goes
// down or up.
TEST_F(Core, PointerInputBecomesTheRuntimesReports) {
  runtime.Show(runtime.Load("A"));
  log.clear();
  const struct {
    const char* what;
    void (NotingHost::*input)(int, int);
    int x, y;
    Log reports;
  } steps[] = {
      {"a move onto the block", &NotingHost::move, 1500, 1500, {"Command1:MouseMove"}},
      {"a move to the same point", &NotingHost::move, 1500, 1500, {}},
      {"a press there", &NotingHost::press, 1500, 1500, {}},
      {"a release elsewhere on it", &NotingHost::release, 1600, 1500, {"Command1:MouseMove", "Command1:Click"}},
      {"a press on the background", &NotingHost::press, 100, 100, {"form:MouseMove"}},
      {"its release there", &NotingHost::release, 100, 100, {"form:Click"}},
  };
  for (const auto& s : steps) {
    log.clear();
    (host.*s.input)(s.x, s.y);
    EXPECT_EQ(log, s.reports) << s.what;
  }
  log.clear();
  host.leave();
  EXPECT_FALSE(runtime.cursorInside());
  host.move(1500, 1500);
  EXPECT_EQ(log, Log{"Command1:MouseMove"}) << "the same point again, after the cursor left";
}

// However the call comes (through the core or the host), attach and detach do the host's
// own part too.
TEST_F(Core, AttachAndDetachThroughTheCoreDoTheHostsPart) {
  HostCore& core = host;
  host.calls.clear();
  core.detach();
  EXPECT_EQ(host.runtime(), nullptr);
  core.attach(runtime, 500);
  EXPECT_EQ(host.calls, (Log{"detached", "attached"}));
  EXPECT_EQ(host.runtime(), &runtime);
  EXPECT_EQ(host.clock()->realTime(runtime.now()), 500);
}

// A scenario played in place of the user's: each input at its own time, the user's
// pointer ignored meanwhile and the cursor again once the scenario is over.
TEST_F(Core, PlayedInputRunsAtItsTimeAndTheUsersPointerTakesOverAfter) {
  runtime.Show(runtime.Load("A"));
  std::vector<std::int64_t> ran;
  host.play({{100, [&](Runtime& r) { ran.push_back(r.now()); r.mouseMove(1500, 1500); }},
             {180, [&](Runtime& r) { ran.push_back(r.now()); r.mouseMove(1600, 1600); }}});
  EXPECT_TRUE(host.playing());
  EXPECT_FALSE(host.takesUserInput());
  EXPECT_EQ(host.nextWake(), 100) << "the next input is due";
  log.clear();
  host.userMove(50, 300, 300);  // the user's pointer, ignored
  EXPECT_EQ(log, Log{});
  host.catchUp(150);
  EXPECT_EQ(ran, (std::vector<std::int64_t>{100}));
  EXPECT_EQ(runtime.now(), 150);
  host.catchUp(400);
  EXPECT_EQ(ran, (std::vector<std::int64_t>{100, 180}));
  EXPECT_FALSE(host.playing());
  EXPECT_TRUE(host.takesUserInput());
  EXPECT_EQ(runtime.now(), 400) << "after the last input the clock runs on";
  EXPECT_EQ(runtime.cursorX(), 300) << "the user's pointer is the cursor again";
  EXPECT_EQ(runtime.cursorY(), 300);
}

}  // namespace
}  // namespace rt::test
