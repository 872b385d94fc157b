/*
 * Plays the clear screen from its load to the return to the title and checks each step on the
 * millisecond. Tests open it through openClear, which first moves the clock off zero, and then use
 * runUntil, whose times count from the load. Most checks come in pairs, one millisecond before a
 * change and right at it. The last test clicks all over the screen to show that only the clock
 * drives the sequence.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/screens/screen_harness.h"

namespace sorori::test {
namespace {

// Opens the clear screen at an odd moment, so that every time below counts from its load.
constexpr std::int64_t kLoadedAt = 37;

void openClear(ScreenHarness& h, std::int32_t seconds) {
  h.rt.runFor(kLoadedAt);
  h.Module1.ElapsedSeconds = seconds;
  h.switchTo(kClearScreen);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(h.screen(), kClearScreen);
}

// Runs the clock on to `ms` after the clear screen was loaded.
void runUntil(ScreenHarness& h, std::int64_t ms) { h.rt.runFor(kLoadedAt + ms - h.rt.now()); }

TEST(ClearScreen, HeadingSlidesDownToExactly1200AndStays) {
  ScreenHarness h;
  openClear(h, 0);
  rt::Control& heading = h.ctl("Label1");
  EXPECT_EQ(heading.Top, -840);
  // Up to the last tick before the title returns at 8000 ms.
  for (int tick = 1; tick <= 499; ++tick) {
    h.ticks(1);
    // The slide takes 170 ticks: -840 + 12 * 170 = 1200, and min holds it there. At 16 ms a tick,
    // the 499 ticks end at 7984 ms.
    ASSERT_EQ(heading.Top, -840 + 12 * std::min(tick, 170)) << "tick " << tick;
  }
  EXPECT_EQ(heading.Left, 420);
  EXPECT_EQ(h.screen(), kClearScreen);
}

TEST(ClearScreen, TimelineFromTheLoad) {
  ScreenHarness h;
  openClear(h, 125);
  rt::Control& timeCaption = h.ctl("Label3");
  rt::Control& seconds = h.ctl("Label2");
  EXPECT_FALSE(timeCaption.Visible);
  EXPECT_FALSE(seconds.Visible);
  EXPECT_EQ(seconds.Caption.get(), "");

  runUntil(h, 3499);
  EXPECT_FALSE(timeCaption.Visible);
  runUntil(h, 3500);
  EXPECT_TRUE(timeCaption.Visible);
  EXPECT_EQ(timeCaption.Caption.get(), "CLEAR TIME");

  runUntil(h, 4999);
  EXPECT_FALSE(seconds.Visible);
  EXPECT_EQ(seconds.Caption.get(), "");
  runUntil(h, 5000);
  EXPECT_TRUE(seconds.Visible);
  EXPECT_EQ(seconds.Caption.get(), "125");

  runUntil(h, 7999);
  ASSERT_EQ(h.screen(), kClearScreen);
  EXPECT_TRUE(timeCaption.Visible);  // Timer2's second tick at 7000 changes nothing
  runUntil(h, 8000);
  EXPECT_EQ(h.screen(), kTitleScreen);
  EXPECT_EQ(h.rt.loadedForms().size(), 1u);
  // This is the title's own Label2, looked up afresh; `seconds` and `timeCaption` belonged to the
  // clear screen and must not be used from here on.
  EXPECT_EQ(h.ctl("Label2").Left, -5760);
  EXPECT_EQ(h.Module1.ElapsedSeconds, 125);
}

TEST(ClearScreen, SecondsArePlainDigitsRightAligned) {
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, "0"}, {7, "7"}, {57, "57"}, {125, "125"}, {3600, "3600"}, {2147483647, "2147483647"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    ScreenHarness h;
    openClear(h, value);
    runUntil(h, 5000);
    rt::Control& seconds = h.ctl("Label2");
    EXPECT_EQ(seconds.Caption.get(), text);
    EXPECT_EQ(seconds.alignment(), rt::Alignment::Right);
    // The right edge is the same for one digit and for ten, so the number grows to the left.
    EXPECT_EQ(seconds.Left + seconds.Width, 8835);  // the last digit's edge
  }
}

TEST(ClearScreen, MouseCannotChangeOrHurryTheSequence) {
  ScreenHarness h;
  openClear(h, 42);
  const std::vector<Point> places = {{500, 500}, {4000, 300}, {3000, 3700}, {7800, 3700}, {4900, 6800}};
  for (int round = 0; round < 3; ++round) {
    // The rounds fall at 1000, 3000 and 5000 ms: during the slide, after it, and as the seconds
    // appear.
    runUntil(h, 1000 + round * 2000);
    for (const Point& p : places) h.click(p.x, p.y);
  }
  runUntil(h, 7999);
  ASSERT_EQ(h.screen(), kClearScreen);
  EXPECT_EQ(h.ctl("Label1").Top, 1200);
  EXPECT_TRUE(h.ctl("Label3").Visible);
  EXPECT_EQ(h.ctl("Label2").Caption.get(), "42");
  for (const Point& p : places) h.click(p.x, p.y);
  EXPECT_EQ(h.screen(), kClearScreen);
  runUntil(h, 8000);
  EXPECT_EQ(h.screen(), kTitleScreen);
}

}  // namespace
}  // namespace sorori::test
