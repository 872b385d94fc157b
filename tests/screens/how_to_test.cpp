/*
 * Walks through the eight how-to pages and checks picture, caption and button text on each. The
 * tests enter from the title, turn pages by clicking kNext, and call expectPage to confirm that
 * one page is on view and the others are hidden. A click on the button of page 8 opens the course.
 * The rest cover clicks that must not turn a page, and reopening the screen, which has to begin at
 * page 1 again.
 */
#include <array>
#include <string>

#include "tests/screens/screen_harness.h"

namespace sorori::test {
namespace {

constexpr Point kNext{8800, 6700};        // "次へ" / "スタート"
constexpr Point kHowToEntry{4900, 5400};  // "操作説明" on the title
constexpr Point kCaptionBox{2000, 6600};
constexpr Point kPicture{5000, 3000};

struct Page {
  const char* caption;
  const char* next;
};

// Each caption is two lines joined by a bare CR.
constexpr std::array<Page, 8> kPages{{
    {"Sブロックを通ると\rスタートです", "次へ"},
    {"この道の右半分を通ると\rブロックが右に", "次へ"},
    {"この道の左半分を通ると\rブロックが左に動きます", "次へ"},
    {"Ｐマークを通ると\r３色のブロックが動きます", "次へ"},
    {"途中のＰマークを通ると\r黒ブロックがＰになります", "次へ"},
    {"このＰマークを通ると\r２色のブロックが動きます", "次へ"},
    {"Ｅマークをクリックすると\rゲームクリアです", "次へ"},
    {"Ｅマーク以外は\rクリックしないでね", "スタート"},
}};

// Page `page` is on view, and nothing of any other page.
void expectPage(const ScreenHarness& h, int page) {
  SCOPED_TRACE(testing::Message() << "page " << page);
  // Fatal, because the lookups below make sense only on the how-to screen.
  ASSERT_EQ(h.screen(), kHowToScreen);
  EXPECT_EQ(h.form()->variable("Page"), page);
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(bool(h.ctl("Image" + std::to_string(n)).Visible), n == page) << "Image" << n;
  }
  EXPECT_EQ(h.ctl("Label1").Caption.get(), kPages[static_cast<std::size_t>(page - 1)].caption);
  EXPECT_EQ(h.ctl("Label2").Caption.get(), kPages[static_cast<std::size_t>(page - 1)].next);
}

TEST(HowToScreen, PagesInOrderThenTheCourseOnTheEighthClick) {
  ScreenHarness h;
  h.click(kHowToEntry.x, kHowToEntry.y);
  expectPage(h, 1);
  for (int page = 2; page <= 8; ++page) {
    h.click(kNext.x, kNext.y);
    expectPage(h, page);
  }
  h.click(kNext.x, kNext.y);
  EXPECT_EQ(h.screen(), kCourseScreen);
  EXPECT_EQ(h.rt.loadedForms().size(), 1u);
}

TEST(HowToScreen, PicturesAreTheEightCourseImagesOverTheWholeClientArea) {
  ScreenHarness h;
  h.click(kHowToEntry.x, kHowToEntry.y);
  for (int n = 1; n <= 8; ++n) {
    rt::Control& image = h.ctl("Image" + std::to_string(n));
    EXPECT_EQ(image.kind(), rt::ControlKind::Image);
    EXPECT_EQ(image.picture().resource, ":/assets/howto" + std::to_string(n) + ".png");
    // The pictures all cover the same rectangle, so visibility alone decides which one is seen.
    EXPECT_EQ(image.bounds(), (rt::Rect{0, 0, kClientWidth, kClientHeight}));
  }
}

TEST(HowToScreen, OnlyNextTurnsPages) {
  ScreenHarness h;
  h.click(kHowToEntry.x, kHowToEntry.y);
  h.click(kNext.x, kNext.y);
  // The last two points miss the button by one twip, on its left (8039 against 8040) and at its
  // top (6479 against 6480). Starting from page 2 would also reveal a click that went back.
  for (const Point& p : {kCaptionBox, kPicture, Point{100, 100}, Point{8039, 6700}, Point{8800, 6479}}) {
    h.click(p.x, p.y);
  }
  expectPage(h, 2);
  // The box of "次へ" counts to its last twip.
  h.click(8040 + 1574, 6480 + 494);
  expectPage(h, 3);
}

TEST(HowToScreen, EveryOpeningStartsAtPageOne) {
  ScreenHarness h;
  h.click(kHowToEntry.x, kHowToEntry.y);
  for (int i = 0; i < 4; ++i) h.click(kNext.x, kNext.y);
  expectPage(h, 5);
  // A second load of the screen, while the first is still on view.
  h.switchTo(kHowToScreen);
  ASSERT_EQ(h.rt.loadedForms().size(), 1u);
  expectPage(h, 1);
  // Seven clicks go from page 1 to 8; one more would leave for the course.
  for (int i = 0; i < 7; ++i) h.click(kNext.x, kNext.y);
  expectPage(h, 8);
  h.switchTo(kHowToScreen);
  expectPage(h, 1);
}

TEST(HowToScreen, ASecondClickOnTheTitleEntryLandsOnTheNewScreen) {
  ScreenHarness h;
  h.click(kHowToEntry.x, kHowToEntry.y);
  // The same point now belongs to the new screen, where it neither turns a page nor loads the
  // screen twice.
  h.click(kHowToEntry.x, kHowToEntry.y);  // now over a picture
  expectPage(h, 1);
  EXPECT_EQ(h.rt.loadedForms().size(), 1u);
}

}  // namespace
}  // namespace sorori::test
