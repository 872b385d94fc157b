/*
 * Checks the YES / NO choice shown after a lost game: which arrow is on view after a series of
 * mouse moves, and what a click does. Label5 is the arrow of YES and Label6 that of NO. A test
 * opens the screen with openGameOver, which leaves the cursor where it was, then sends moves or
 * clicks at the named points. YES leads to a new course, NO ends the program, and clicks elsewhere
 * leave the screen as it is.
 */
#include <vector>

#include "tests/screens/screen_harness.h"

namespace sorori::test {
namespace {

// Places on the game-over screen.
constexpr Point kYes{4500, 4200};
constexpr Point kNo{4800, 5800};
constexpr Point kBackground{1000, 6800};
constexpr Point kYesGap{3900, 4200};  // bare background between the YES arrow and "YES"
constexpr Point kYesArrow{3000, 4200};
constexpr Point kNoArrow{3000, 5800};
constexpr Point kContinue{4000, 2700};
constexpr Point kGameOver{4000, 1000};

ScreenHarness& openGameOver(ScreenHarness& h) {
  h.switchTo(kGameOverScreen);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(h.screen(), kGameOverScreen);
  return h;
}

struct ArrowCase {
  const char* what;
  std::vector<Point> moves;
  bool yesArrow;
  bool noArrow;
};

// YES and NO each show their own arrow and hide the other; bare background hides both; the
// headings and a shown arrow change nothing. A hidden arrow takes no reports, so its box counts as
// background. That is why jumping from YES straight to its arrow keeps it, while crossing the gap
// first hides it for good.
TEST(GameOverScreen, ArrowFollowsTheLastReportThatReachedAHandler) {
  const std::vector<ArrowCase> cases = {
      {"no move yet", {}, false, false},
      {"over YES", {kYes}, true, false},
      {"over NO", {kNo}, false, true},
      {"YES then bare background", {kYes, kBackground}, false, false},
      {"YES, background, NO", {kYes, kBackground, kNo}, false, true},
      {"YES straight to NO", {kYes, kNo}, false, true},
      {"NO straight to YES", {kNo, kYes}, true, false},
      {"YES then CONTINUE? keeps it", {kYes, kContinue}, true, false},
      {"NO then GAME OVER keeps it", {kNo, kGameOver}, false, true},
      {"YES then CONTINUE? then background", {kYes, kContinue, kBackground}, false, false},
      {"landing on the shown YES arrow keeps it", {kYes, kYesArrow}, true, false},
      {"landing on the shown NO arrow keeps it", {kNo, kNoArrow}, false, true},
      {"through the gap onto the YES arrow hides it", {kYes, kYesGap, kYesArrow}, false, false},
      {"hidden NO arrow's box is background", {kYes, kNoArrow}, false, false},
      {"hidden YES arrow's box is background", {kNo, kYesArrow}, false, false},
      {"the YES row's gap is background", {kYes, kYesGap}, false, false},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenHarness h;
    openGameOver(h);
    for (const Point& p : c.moves) h.move(p.x, p.y);
    EXPECT_EQ(bool(h.ctl("Label5").Visible), c.yesArrow);
    EXPECT_EQ(bool(h.ctl("Label6").Visible), c.noArrow);
    EXPECT_EQ(h.screen(), kGameOverScreen);
  }
}

TEST(GameOverScreen, OpensWithoutArrowWhereverTheCursorRests) {
  ScreenHarness h;
  // The cursor already rests where "YES" will appear (over "ＳＴＡＲＴ" on the title).
  h.move(kYes.x, kYes.y);
  openGameOver(h);
  // Neither opening the screen nor letting time pass counts as a mouse report, so no arrow appears
  // by itself.
  h.rt.runFor(5000);
  EXPECT_FALSE(h.ctl("Label5").Visible);
  EXPECT_FALSE(h.ctl("Label6").Visible);
  // The first report over the choice shows its arrow.
  h.move(kYes.x + 15, kYes.y);
  EXPECT_TRUE(h.ctl("Label5").Visible);
}

TEST(GameOverScreen, ClicksOutsideTheChoicesDoNothing) {
  for (const Point& p : {kBackground, kGameOver, kContinue, kYesGap, kNoArrow}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    ScreenHarness h;
    openGameOver(h);
    h.click(p.x, p.y);
    EXPECT_EQ(h.screen(), kGameOverScreen);
    EXPECT_FALSE(h.rt.ended());
  }
  // A click on a shown arrow.
  ScreenHarness h;
  openGameOver(h);
  h.move(kNo.x, kNo.y);
  // The arrow is not part of the choice: a click on it neither ends the program nor hides it.
  h.click(kNoArrow.x, kNoArrow.y);
  EXPECT_EQ(h.screen(), kGameOverScreen);
  EXPECT_TRUE(h.ctl("Label6").Visible);
}

TEST(GameOverScreen, YesOpensAFreshCourseWithOrWithoutItsArrow) {
  for (const bool arrowShown : {false, true}) {
    SCOPED_TRACE(arrowShown ? "arrow shown" : "arrow hidden");
    ScreenHarness h;
    // Resting over "YES" since before the screen opened: no report has shown the arrow.
    h.move(kYes.x, kYes.y);
    openGameOver(h);
    if (arrowShown) h.move(kYes.x + 15, kYes.y);
    ASSERT_EQ(bool(h.ctl("Label5").Visible), arrowShown);
    // Press and release carry no position and land where the last move left the cursor. In the
    // hidden case that move was made on the title, so the click must find YES without a new
    // report.
    h.rt.mousePress();
    h.rt.mouseRelease();
    EXPECT_EQ(h.screen(), kCourseScreen);
    ASSERT_EQ(h.rt.loadedForms().size(), 1u);
    rt::Control& s = h.ctl("Command8");
    EXPECT_TRUE(s.Visible);
  }
}

TEST(GameOverScreen, NoEndsTheProgram) {
  ScreenHarness h;
  openGameOver(h);
  h.click(kNo.x, kNo.y);
  EXPECT_TRUE(h.rt.ended());
  EXPECT_TRUE(h.rt.loadedForms().empty());
  EXPECT_EQ(h.form(), nullptr);
}

}  // namespace
}  // namespace sorori::test
