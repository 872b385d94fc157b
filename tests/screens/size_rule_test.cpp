/*
 * Resizes the window on four screens and checks which sizes survive: three return to kOuterWidth
 * by kOuterHeight, while the how-to screen keeps the user's size and leaves its controls in place.
 * Each pair of screen and size gets a fresh harness, so no resize carries over into the next.
 */
#include <string_view>
#include <vector>

#include "tests/screens/screen_harness.h"

namespace sorori::test {
namespace {

struct SizeCase {
  std::string_view screen;
  bool snapsBack;
};

TEST(SizeRule, FourScreensSnapBackTheHowToScreenStands) {
  const std::vector<SizeCase> cases = {
      {kTitleScreen, true}, {kGameOverScreen, true}, {kClearScreen, true}, {kHowToScreen, false}};
  const std::vector<std::pair<int, int>> sizes = {{12000, 9000}, {5000, 4000}, {9975, 9000}, {12000, 7665}};
  for (const SizeCase& c : cases) {
    for (const auto& [w, hgt] : sizes) {
      SCOPED_TRACE(testing::Message() << c.screen << " " << w << "x" << hgt);
      ScreenHarness h;
      if (c.screen != kTitleScreen) h.switchTo(c.screen);
      ASSERT_EQ(h.screen(), c.screen);
      EXPECT_EQ(h.form()->Width, kOuterWidth);
      EXPECT_EQ(h.form()->Height, kOuterHeight);
      h.rt.userResize(w, hgt);
      EXPECT_EQ(h.form()->Width, c.snapsBack ? kOuterWidth : w);
      EXPECT_EQ(h.form()->Height, c.snapsBack ? kOuterHeight : hgt);
      EXPECT_EQ(h.screen(), c.screen);
    }
  }
}

TEST(SizeRule, HowToControlsKeepTheirPlacesInAResizedWindow) {
  ScreenHarness h;
  h.switchTo(kHowToScreen);
  h.rt.userResize(12000, 9000);
  rt::Control& next = h.ctl("Label2");
  rt::Control& caption = h.ctl("Label1");
  EXPECT_EQ(next.bounds(), (rt::Rect{8040, 6480, 1575, 495}));
  EXPECT_EQ(caption.bounds(), (rt::Rect{0, 6240, 4335, 1095}));
  // Still turns pages where it always was.
  h.click(8800, 6700);
  // The click at 8800, 6700 lies in Label2's box, x 8040 to 9614 and y 6480 to 6974, so the page
  // reaches 2 only if hits are still judged by those bounds.
  EXPECT_EQ(h.form()->variable("Page"), 2);
}

}  // namespace
}  // namespace sorori::test
