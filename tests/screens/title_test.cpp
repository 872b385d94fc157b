/*
 * Drives the title screen through the virtual clock and the mouse: the text's slide tick by tick,
 * clicks on the edges of the two menu rows and just outside them, and the return from another
 * screen. The slide is the state that links the tests, since clicks must work at any point of it,
 * a missed click must not disturb it, and a return must start it over.
 */
#include <algorithm>
#include <vector>

#include "tests/screens/screen_harness.h"

namespace sorori::test {
namespace {

TEST(TitleScreen, TitleTextSlidesInAndRestsAt1990) {
  ScreenHarness h;
  ASSERT_EQ(h.screen(), kTitleScreen);
  rt::Control& text = h.ctl("Label2");
  EXPECT_EQ(text.Left, -5760);
  // 50 twips a tick while left of 1980: 154 ticks reach 1940, the 155th overshoots to 1990.
  for (int tick = 1; tick <= 400; ++tick) {
    h.ticks(1);
    // Checking after each tick catches a skipped or doubled step; from tick 155 on, min holds the
    // expected value at -5760 + 7750 = 1990.
    ASSERT_EQ(text.Left, -5760 + 50 * std::min(tick, 155)) << "tick " << tick;
  }
  // The text does not rest because Timer1 was switched off: it is still enabled 245 ticks after
  // the text reached 1990.
  EXPECT_TRUE(h.ctl("Timer1").Enabled);
  // The rows never move.
  EXPECT_EQ(h.ctl("Label1").Left, 3240);
  EXPECT_EQ(h.ctl("Label3").Left, 3000);
  EXPECT_EQ(text.Top, 1440);
}

struct ClickCase {
  const char* what;
  // Sets how far the slide has come at the click: 60 ticks put the text at -5760 + 3000 = -2760,
  // and 200 are past the 155 it needs to rest.
  int ticksBefore;
  Point at;
  std::string_view expected;
};

TEST(TitleScreen, ClicksOpenTheirScreenAnywhereInTheBoxAlsoMidSlide) {
  // "ＳＴＡＲＴ" holds x 3240..6614, y 3480..4454; "操作説明" x 3000..6854, y 4920..5894.
  const std::vector<ClickCase> cases = {
      {"START top left corner", 200, {3240, 3480}, kCourseScreen},
      {"START top right corner", 200, {6614, 3480}, kCourseScreen},
      {"START bottom left corner", 200, {3240, 4454}, kCourseScreen},
      {"START bottom right corner", 200, {6614, 4454}, kCourseScreen},
      {"START between letters, at load", 0, {4900, 3900}, kCourseScreen},
      {"START mid-slide", 60, {4900, 3900}, kCourseScreen},
      {"how-to top left corner", 200, {3000, 4920}, kHowToScreen},
      {"how-to bottom right corner", 200, {6854, 5894}, kHowToScreen},
      {"how-to top right corner", 200, {6854, 4920}, kHowToScreen},
      {"how-to bottom left corner", 200, {3000, 5894}, kHowToScreen},
      {"how-to mid-slide", 30, {4900, 5400}, kHowToScreen},
      {"just left of START", 200, {3239, 3900}, kTitleScreen},
      {"just below START", 200, {4900, 4455}, kTitleScreen},
      {"just right of how-to", 200, {6855, 5400}, kTitleScreen},
      {"title text at rest", 200, {4900, 1900}, kTitleScreen},
      {"title text mid-slide", 60, {0, 1900}, kTitleScreen},
      {"bare background", 200, {500, 500}, kTitleScreen},
      {"background where the title text will rest", 10, {4900, 1900}, kTitleScreen},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenHarness h;
    h.ticks(c.ticksBefore);
    h.click(c.at.x, c.at.y);
    EXPECT_EQ(h.screen(), c.expected);
    // Opening a screen must also unload the title, so one form is left either way.
    EXPECT_EQ(h.rt.loadedForms().size(), 1u);
    if (c.expected == kTitleScreen) {
      // Nothing changed on the title: the slide goes on.
      h.ticks(200);
      // The shortest start, 10 ticks, makes 210 with the 200 added, so each missed click has time
      // to reach the resting place.
      EXPECT_EQ(h.ctl("Label2").Left, 1990);
    }
  }
}

TEST(TitleScreen, ComingBackShowsTheSlideAgain) {
  ScreenHarness h;
  h.ticks(300);
  h.switchTo(kClearScreen);
  h.rt.runFor(8000);
  ASSERT_EQ(h.screen(), kTitleScreen);
  EXPECT_EQ(h.ctl("Label2").Left, -5760);
  // One tick short of rest: -5760 + 154 * 50 = 1940, which a slide resumed from its old place
  // would not show.
  h.ticks(154);
  EXPECT_EQ(h.ctl("Label2").Left, 1940);
}

}  // namespace
}  // namespace sorori::test
