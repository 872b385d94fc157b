// The invariant checks against hand-made broken states: each case breaks one rule of a
// sound game state through the runtime, by name, and the check must name that rule (and
// find nothing wrong in the sound states themselves).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <variant>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "script/reader.h"
#include "tools/storm/invariants.h"

namespace sorori::storm {
namespace {

// The members are public because the lambdas in the case table break the state from outside,
// through an Invariants reference. Each test has its own program, so a broken state never reaches
// the next test.
class Invariants : public ::testing::Test {
 public:
  // Looked up on each call, so it follows a change of screen; a control reference taken before the
  // change belongs to the earlier form.
  rt::Form& form() { return *program.runtime().currentForm(); }
  rt::Control& ctl(std::string_view name, int index = -1) { return form().control(name, index); }
  // A variable holds a pointer to its field, and the fields may differ in type, so the visitor
  // casts the value to the type pointed to before writing. An unknown name fails the test instead
  // of leaving the state unbroken without notice.
  void setVar(std::string_view name, std::int32_t value) {
    for (const rt::Variable& v : form().variables()) {
      if (v.name != name) continue;
      std::visit([&](auto* p) { *p = static_cast<std::remove_pointer_t<decltype(p)>>(value); }, v.value);
      return;
    }
    FAIL() << "no variable " << name;
  }
  // Pass howTo when the user has resized the how-to window, as the check cannot take that size for
  // granted; the other states need none.
  std::vector<std::string> broken(std::optional<Size> howTo = std::nullopt) {
    return brokenInvariants(program.runtime(), program.module1(), howTo);
  }
  void toCourse() { click(4920, 3960); }  // "ＳＴＡＲＴ"
  void click(int x, int y) {
    rt::Runtime& r = program.runtime();
    r.mouseMove(x, y);
    r.mousePress();
    r.mouseRelease();
  }
  // The planned winning run up to its last move before the E mark: the gates have run and
  // stopped, the crosses revolve.
  void amongTheCrosses() {
    std::ifstream in(SORORI_WINNING_RUN);
    ASSERT_TRUE(in) << SORORI_WINNING_RUN;
    auto read = scenario::readScript(in, SORORI_WINNING_RUN);
    ASSERT_TRUE(std::holds_alternative<std::vector<scenario::Command>>(read));
    rt::Runtime& r = program.runtime();
    for (const scenario::Command& c : std::get<std::vector<scenario::Command>>(read)) {
      // The click that opens the course is played because the title is still showing then. The
      // first click on the course is the one on the E mark, so the replay stops before it and the
      // run stays unfinished.
      if (c.verb == scenario::Verb::Click && r.currentForm()->name() == kCourseScreen) break;
      if (c.verb == scenario::Verb::Click) click(c.x, c.y);
      if (c.verb == scenario::Verb::Move) r.mouseMove(c.x, c.y);
      if (c.verb == scenario::Verb::Tick || c.verb == scenario::Verb::Wait) r.runFor(c.spanMs());
    }
    ASSERT_EQ(r.currentForm()->name(), kCourseScreen);
    ASSERT_EQ(form().variable("Pass14"), 1);
  }

  HeadlessProgram program;
};

TEST_F(Invariants, SoundStatesBreakNothing) {
  EXPECT_TRUE(broken().empty()) << broken().front();
  click(4900, 5400);  // "操作説明"
  ASSERT_EQ(form().name(), kHowToScreen);
  EXPECT_TRUE(broken().empty());
  program.runtime().userResize(20000, 3000);
  EXPECT_TRUE(broken(Size{20000, 3000}).empty());
  program.runtime().userClose();
  EXPECT_TRUE(broken().empty());
}

TEST_F(Invariants, SoundRunAmongTheCrossesBreaksNothing) {
  amongTheCrosses();
  // 800 ticks of 16 ms are 12.8 virtual seconds, about a tenth of the 7920 ticks after which the
  // crosses repeat. Checking after each tick also covers the moments when one timer of a chain
  // hands over to the next.
  for (int i = 0; i < 800; ++i) {
    program.runtime().runFor(16);
    const auto b = broken();
    ASSERT_TRUE(b.empty()) << "tick " << i << ": " << b.front();
  }
}

// One row breaks one rule. The text in named carries the offending values where it can, so a check
// that fires for another reason does not pass for the right one.
struct BrokenCase {
  const char* what;
  bool crosses;  // among the revolving crosses, else on a fresh course
  std::function<void(Invariants&)> breakIt;
  const char* named;  // part of the line that must name it
};

// The parameter is an index into cases(), so a test is numbered by its row and the functions in
// the table need not be test parameters themselves.
class BrokenStates : public Invariants, public ::testing::WithParamInterface<int> {
 public:
  static const std::vector<BrokenCase>& cases();
};

const std::vector<BrokenCase>& BrokenStates::cases() {
  using I = Invariants;
  // The bar cases move all three bars together so that only the range or the step is wrong: 2886
  // and 3184 lie 2 outside 2888..3182, and 3001 is inside but odd. Moving bar 2 alone to 3002
  // keeps range and step right and breaks only the agreement between the bars.
  static const std::vector<BrokenCase> all = {
      {"a checkpoint flag out of order", false, [](I& t) { t.setVar("Pass2", 1); },
       "Pass2 is set but Pass1 is not"},
      {"a flag neither 0 nor 1", false, [](I& t) { t.setVar("Pass1", 2); },
       "Pass1 is 2, not 0 or 1"},
      {"Pass13 without Pass14", false, [](I& t) { t.setVar("Pass13", 1); },
       "Pass13 is 1 but Pass14 is 0"},
      {"bars pushed past the left end", false,
       [](I& t) { for (int i = 0; i < 3; ++i) t.ctl("Command2", i).Left = 2886; },
       "outside 2888..3182"},
      {"bars pushed past the right end", false,
       [](I& t) { for (int i = 0; i < 3; ++i) t.ctl("Command2", i).Left = 3184; },
       "outside 2888..3182"},
      {"bars at an odd step", false,
       [](I& t) { for (int i = 0; i < 3; ++i) t.ctl("Command2", i).Left = 3001; },
       "not an even step"},
      {"one bar left behind", false, [](I& t) { t.ctl("Command2", 2).Left = 3002; },
       "bar 2 at Left 3002"},
      {"both timers of a gate", false,
       [](I& t) {
         // Both are set, so the case does not depend on which of them the fresh course has
         // enabled.
         t.ctl("Timer4").Enabled = true;
         t.ctl("Timer5").Enabled = true;
       },
       "both timers of gate Command5"},
      {"a cross timer before the third P mark", false,
       [](I& t) { t.ctl("Timer20").Enabled = true; }, "chain from Timer20 enabled, want 0"},
      {"two timers of a running chain", true,
       [](I& t) {
         for (std::string_view n : legend::kBlueCross.armTimers) t.ctl(n).Enabled = true;
       },
       "4 timers of the chain from Timer8 enabled, want 1"},
      {"a running chain stopped", true,
       [](I& t) {
         // All are switched off, since which one is running depends on the tick the replay ended
         // on.
         for (std::string_view n : legend::kRedCross.centreTimers) t.ctl(n).Enabled = false;
       },
       "0 timers of the chain from Timer16 enabled, want 1"},
      {"a gate moving among the crosses", true,
       [](I& t) { t.ctl("Timer6").Enabled = true; }, "a gate moves after the third P mark"},
      {"a centre off its path", true,
       [](I& t) {
         rt::Control& c = t.ctl("Command10");
         // The rule is on the sum, which is 11880 in a sound state wherever the centres are on
         // their way, so 10 more on one gives 11890 at any tick.
         c.Left = c.Left + 10;
       },
       "centres' Left sum to 11890"},
      {"a centre off its height", false,
       [](I& t) {
         rt::Control& c = t.ctl("Command19");
         // One centre raised by 20 takes the sum of the Tops from 3600 to 3580.
         c.Top = c.Top - 20;
       },
       "centres' Top sum to 3580"},
      {"the clock running with the S mark shown", false,
       [](I& t) { t.ctl("Timer1").Enabled = true; },
       "clock is running while the S mark is shown"},
      {"negative seconds", false, [](I& t) { t.program.module1().ElapsedSeconds = -1; },
       "ElapsedSeconds is negative"},
      {"the size rule undone", false, [](I& t) { t.program.runtime().currentForm()->Width = 9000; },
       "the size rule failed: the window is 9000 x 7665"},
      {"two screens loaded", false, [](I& t) { t.program.runtime().Load(kGameOverScreen); },
       "2 screens loaded between handlers"},
  };
  return all;
}

TEST_P(BrokenStates, AreNamed) {
  const BrokenCase& c = cases()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(c.what);
  if (c.crosses) {
    amongTheCrosses();
  } else {
    toCourse();
  }
  // A failed assertion inside a helper returns only from that helper, so the screen is checked
  // again here. The state must also be sound before the break, or the line found below could have
  // another cause.
  ASSERT_EQ(form().name(), kCourseScreen);
  ASSERT_TRUE(broken().empty()) << broken().front();
  // No time runs between the break and the check, so no timer can undo the damage or spread it.
  c.breakIt(*this);
  const auto b = broken();
  ASSERT_FALSE(b.empty()) << "not caught";
  bool named = false;
  // One break may upset several rules, so the wanted text may stand in any of the lines, not just
  // the first.
  for (const std::string& line : b) named = named || line.find(c.named) != std::string::npos;
  EXPECT_TRUE(named) << "want a line with \"" << c.named << "\", got: " << b.front();
}

// Range leaves out its end, so the indices run from 0 to size - 1 and a new row in the table
// becomes a test by itself.
INSTANTIATE_TEST_SUITE_P(Table, BrokenStates,
                         ::testing::Range(0, static_cast<int>(BrokenStates::cases().size())));

TEST_F(Invariants, HowToSizeIsTheOneTheUserGave) {
  click(4900, 5400);  // "操作説明"
  ASSERT_EQ(form().name(), kHowToScreen);
  program.runtime().userResize(12000, 9000);
  // Only the width differs from the real 12000 x 9000, which shows that the check compares with
  // the size it is given and does not accept just any size on this screen.
  const auto b = broken(Size{11000, 9000});
  ASSERT_FALSE(b.empty());
  EXPECT_NE(b.front().find("how-to: the window is 12000 x 9000, the user gave 11000 x 9000"), std::string::npos)
      << b.front();
}

}  // namespace
}  // namespace sorori::storm
