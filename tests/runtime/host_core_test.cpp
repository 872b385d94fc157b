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

  using HostCore::catchUp;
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

}  // namespace
}  // namespace rt::test
