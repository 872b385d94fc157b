// Soak on the virtual clock: a day of a run with its motions going, the clock counting to
// the exact second and every moving block back on its exact cycle (no drift, no
// overflow); and thousands of lost and won runs in one program, with its resident memory
// measured before and after (reported; held flat where the allocator is the plain one).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "script/reader.h"
#include "tools/storm/invariants.h"

namespace sorori {
namespace {

constexpr std::int64_t kTickMs = rt::Runtime::kMinimumTimerPeriodMs;
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Resident memory of this process, kB (Linux).
long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::vector<scenario::Command> winningPlan() {
  std::ifstream in(SORORI_WINNING_RUN);
  auto read = scenario::readScript(in, SORORI_WINNING_RUN);
  if (!std::holds_alternative<std::vector<scenario::Command>>(read)) return {};
  return std::get<std::vector<scenario::Command>>(read);
}

// Counts the ticks of a chain of timers (of which one runs at a time).
class TickCount : public rt::Observer {
 public:
  explicit TickCount(std::vector<std::string_view> chain) : chain_(std::move(chain)) {}
  void tick(const rt::Control& t, std::int64_t) override {
    for (std::string_view c : chain_) n += t.name() == c ? 1 : 0;
  }
  std::int64_t n = 0;

 private:
  std::vector<std::string_view> chain_;
};

class Soak : public ::testing::Test {
 protected:
  rt::Runtime& rt() { return program.runtime(); }
  rt::Form& form() { return *rt().currentForm(); }
  rt::Control& ctl(std::string_view name, int index = -1) { return form().control(name, index); }
  std::string screen() { return rt().ended() ? "(ended)" : form().name(); }
  void click(int x, int y) {
    rt().mouseMove(x, y);
    rt().mousePress();
    rt().mouseRelease();
  }
  // Plays the plan up to (not including) command `stop`, returning when the S mark was
  // passed; every tick is on the plan's own grid.
  std::int64_t play(const std::vector<scenario::Command>& plan, std::size_t stop) {
    std::int64_t started = -1;
    for (std::size_t i = 0; i < stop && i < plan.size(); ++i) {
      const scenario::Command& c = plan[i];
      switch (c.verb) {
        case scenario::Verb::Move: rt().mouseMove(c.x, c.y); break;
        case scenario::Verb::Click: click(c.x, c.y); break;
        case scenario::Verb::Tick:
        case scenario::Verb::Wait: rt().runFor(c.spanMs()); break;
        default: break;
      }
      if (started < 0 && screen() == kCourseScreen && ctl(legend::kClock).Enabled) started = rt().now();
    }
    return started;
  }
  // Where the listed blocks stand.
  std::vector<std::pair<int, int>> places(const std::vector<std::string_view>& blocks) {
    std::vector<std::pair<int, int>> out;
    for (std::string_view b : blocks) out.emplace_back(ctl(b).Left, ctl(b).Top);
    return out;
  }
  void expectSound(const char* where) {
    const auto broken = storm::brokenInvariants(rt(), program.module1());
    EXPECT_TRUE(broken.empty()) << where << ": " << broken.front();
  }
  // A day of the run, in cycles of `cycleTicks`: after the first cycle every block of
  // `blocks` stands where it stood after it, cycle after cycle; at the end the clock shows
  // exactly the whole seconds since the S mark, and the chain `counted` ticked once every
  // period of the day.
  void aDay(std::int64_t started, const std::vector<std::string_view>& blocks, std::int64_t cycleTicks,
            const std::vector<std::string_view>& counted) {
    ASSERT_GE(started, 0);
    rt().mouseMove(-1, -1);  // the cursor leaves the window: nothing moves onto it
    TickCount ticks(counted);
    rt().observe(ticks);
    const std::int64_t from = rt().now();
    const std::int64_t cycleMs = cycleTicks * kTickMs;
    rt().runFor(cycleMs);
    const auto home = places(blocks);
    std::int64_t cycles = 1;
    for (; (cycles + 1) * cycleMs <= kDayMs; ++cycles) {
      rt().runFor(cycleMs);
      ASSERT_EQ(screen(), kCourseScreen);
      ASSERT_EQ(places(blocks), home) << "after cycle " << cycles + 1;
      expectSound("a cycle");
    }
    rt().runFor(kDayMs - cycles * cycleMs);
    rt().unobserve(ticks);
    ASSERT_EQ(rt().now() - from, kDayMs);
    EXPECT_EQ(ticks.n, kDayMs / kTickMs);
    const std::int64_t seconds = (rt().now() - started) / 1000;
    EXPECT_GE(seconds, kDayMs / 1000);
    EXPECT_EQ(program.module1().ElapsedSeconds, seconds);
    EXPECT_EQ(ctl(legend::kTimeBox).Caption.get(), std::to_string(seconds));
    expectSound("after a day");
    std::printf("soak: %lld cycles of %lld ticks, %.1f virtual hours, clock at %d s\n",
                static_cast<long long>(cycles), static_cast<long long>(cycleTicks),
                static_cast<double>(rt().now() - from) / 3600000.0, program.module1().ElapsedSeconds);
  }

  HeadlessProgram program;
};

TEST_F(Soak, ADayAmongTheRevolvingCrosses) {
  const auto plan = winningPlan();
  ASSERT_FALSE(plan.empty());
  std::size_t lastClick = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].verb == scenario::Verb::Click) lastClick = i;
  }
  const std::int64_t started = play(plan, lastClick);  // everything but the click on the E mark
  ASSERT_EQ(form().variable("Pass14"), 1);
  std::vector<std::string_view> blocks = {legend::kBlueCross.centre, legend::kRedCross.centre};
  for (const auto* cross : {&legend::kBlueCross, &legend::kRedCross}) {
    blocks.insert(blocks.end(), cross->arms.begin(), cross->arms.end());
  }
  // The whole scene of the crosses repeats every 7920 ticks.
  const auto& arms = legend::kBlueCross.armTimers;
  aDay(started, blocks, 7920, {arms.begin(), arms.end()});
}

TEST_F(Soak, ADayOfGatesAndTheSweeper) {
  const auto plan = winningPlan();
  ASSERT_FALSE(plan.empty());
  // The plan up to the first P mark: the gates start. Then a jump into the upper area
  // past the black block: the sweeper starts; the cursor leaves the window.
  std::size_t stop = 0;
  for (; stop < plan.size(); ++stop) {
    if (plan[stop].verb == scenario::Verb::Move && plan[stop].x >= 3360 && plan[stop].x < 3615 &&
        plan[stop].y >= 5640 && plan[stop].y < 5895) {
      ++stop;
      break;
    }
  }
  const std::int64_t started = play(plan, stop);
  ASSERT_EQ(screen(), kCourseScreen);
  ASSERT_FALSE(ctl(legend::kFirstPMark).Visible) << "the plan did not pass the first P mark";
  rt().mouseMove(4000, 4200);  // the upper area, entered unduly
  ASSERT_TRUE(ctl(legend::kSweeperMotion).Enabled);
  std::vector<std::string_view> blocks;
  for (const legend::Gate& g : legend::kGates) blocks.push_back(g.block);
  blocks.push_back(legend::kSweeper);
  // The red and yellow gates go back and forth in 580 ticks, the blue one in 526.
  aDay(started, blocks, 580 * 263, {legend::kGates[0].rightward, legend::kGates[0].leftward});
  EXPECT_LE(ctl(legend::kSweeper).Left + ctl(legend::kSweeper).Width, 0) << "the sweeper is not gone to the left";
}

TEST_F(Soak, TenThousandLostRunsAndYes) {
  click(4920, 3960);  // "ＳＴＡＲＴ"
  auto cycle = [&] {
    rt().mouseMove(360, 6000);  // the S mark: the run is on
    rt().runFor(kTickMs);
    rt().mouseMove(360, 5760);
    rt().mouseMove(555, 5760);  // onto a wall: the run is lost
    ASSERT_EQ(screen(), kGameOverScreen);
    rt().runFor(10 * kTickMs);
    click(4920, 4320);  // "YES": a fresh course
    ASSERT_EQ(screen(), kCourseScreen);
    ASSERT_TRUE(ctl(legend::kSMark).Visible);
  };
  for (int i = 0; i < 200; ++i) cycle();  // the allocator settles
  const long before = residentKb();
  for (int i = 0; i < 10000; ++i) {
    cycle();
    if (HasFatalFailure()) return;
  }
  const long after = residentKb();
  std::printf("soak: 10000 lose -> YES cycles: resident %ld kB before, %ld kB after\n", before, after);
  expectSound("after 10000 cycles");
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed memory back on purpose; LeakSanitizer checks that build.
  EXPECT_LT(after - before, 1024) << "resident memory grew by " << after - before << " kB";
#endif
}

TEST_F(Soak, AThousandWonRunsAndTheTitle) {
  const auto plan = winningPlan();
  ASSERT_FALSE(plan.empty());
  auto cycle = [&] {
    ASSERT_EQ(screen(), kTitleScreen);
    play(plan, plan.size());
    ASSERT_EQ(screen(), kTitleScreen) << "the winning run did not come back to the title";
  };
  for (int i = 0; i < 20; ++i) cycle();
  const long before = residentKb();
  for (int i = 0; i < 1000; ++i) {
    cycle();
    if (HasFatalFailure()) return;
  }
  const long after = residentKb();
  std::printf("soak: 1000 win -> title cycles: resident %ld kB before, %ld kB after\n", before, after);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(after - before, 1024) << "resident memory grew by " << after - before << " kB";
#endif
}

}  // namespace
}  // namespace sorori
