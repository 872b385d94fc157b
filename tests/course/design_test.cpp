// The fresh course: what stands where, what lies on top, and the state every load
// starts from.
#include <algorithm>

#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

using CourseDesign = CourseTest;

int countKind(const rt::Form& f, rt::ControlKind kind) {
  return static_cast<int>(std::count_if(f.controls().begin(), f.controls().end(),
                                        [kind](const auto& c) { return c->kind() == kind; }));
}

TEST_F(CourseDesign, FreshCourseIsAtRest) {
  EXPECT_EQ(screen(), kCourseScreen);
  EXPECT_EQ(countKind(course(), rt::ControlKind::Block), 72);
  EXPECT_EQ(countKind(course(), rt::ControlKind::Label), 17);
  EXPECT_EQ(countKind(course(), rt::ControlKind::Timer), 24);
  for (const auto& c : course().controls()) {
    SCOPED_TRACE(c->displayName());
    if (c->kind() == rt::ControlKind::Timer) {
      EXPECT_FALSE(c->Enabled);
      EXPECT_EQ(c->Interval, c->name() == "Timer1" ? 1000 : 1);
    } else {
      EXPECT_TRUE(c->Visible);
    }
  }
  EXPECT_EQ(ctl("Label8").Caption.get(), "0");
  EXPECT_EQ(ctl("Command7").BackColor.get(), 0x00000000u);
  EXPECT_EQ(ctl("Command7").Caption.get(), "P");
  EXPECT_EQ(ctl("Command8").Caption.get(), "S");
  EXPECT_EQ(ctl("Command20").Caption.get(), "E");
  std::vector<std::string> names;
  for (const auto& v : course().variables()) {
    names.push_back(v.name);
    EXPECT_EQ(v.read(), 0) << v.name;
  }
  const std::vector<std::string> expected = {"Counter1", "Counter2", "Counter3", "Counter4", "Pass1",  "Pass2",
                                             "Pass3",    "Pass4",    "Pass5",    "Pass6",    "Pass7",  "Pass8",
                                             "Pass9",    "Pass10",   "Pass11",   "Pass12",   "Pass13", "Pass14"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(course().Width, 9975);
  EXPECT_EQ(course().Height, 7665);
}

TEST_F(CourseDesign, TimeCaptionBoxAndSweeperFonts) {
  const rt::Control& caption = ctl("Label7");
  EXPECT_EQ(caption.Caption.get(), "TIME");
  EXPECT_EQ(caption.fontFace(), kGothic);
  EXPECT_EQ(caption.font().points, 18);
  EXPECT_EQ(caption.alignment(), rt::Alignment::Left);
  EXPECT_EQ(caption.border(), rt::BorderStyle::None);
  const rt::Control& box = ctl("Label8");
  EXPECT_EQ(box.BackColor.get(), 0x00FFFFFFu);
  EXPECT_EQ(box.fontFace(), kGothic);
  EXPECT_EQ(box.font().points, 18);
  EXPECT_EQ(box.alignment(), rt::Alignment::Right);
  EXPECT_EQ(box.border(), rt::BorderStyle::FixedSingle);
  EXPECT_EQ(ctl("Command21").fontFace(), kGothic);
  EXPECT_EQ(ctl("Command21").font().points, 24);
  // The block letters use the form's own font.
  EXPECT_EQ(ctl("Command8").font().points, 0);
  for (const auto& c : course().controls()) {
    if (c->kind() == rt::ControlKind::Label) {
      EXPECT_FALSE(c->transparent()) << c->displayName();
    }
  }
}

// Which control lies on top at a point of the fresh course.
struct HitCase {
  Point at;
  const char* expected;
};

TEST_F(CourseDesign, StackingDecidesWhoIsHit) {
  const HitCase cases[] = {
      {{6500, 2700}, "Command15"},   // the E mark's corner under the red cross's left arm
      {{6614, 2774}, "Command15"},
      {{6470, 2700}, "Command20"},   // just left of that corner
      {{6500, 2630}, "Command20"},   // just above it
      {{3125, 2000}, "Label3"},      // the strip where the right bar zone lies over the left
      {{3134, 2000}, "Label3"},
      {{3119, 2000}, "Label1"},
      {{4600, 5300}, "Command4"},    // the gates over the walls they hide
      {{6300, 5500}, "Command5"},
      {{8200, 5500}, "Command9"},
      {{5894, 1800}, "Command10"},   // a cross centre lies over its arm along the seam
      {{9845, 100}, "Command1(7)"},  // Command1(0)'s strip is covered
      {{9845, 3000}, "Command1(33)"},
      {{9845, 6000}, "Command1(19)"},
      {{300, 6000}, "Command8"},
      {{250, 6000}, "Command1(31)"},
      {{5500, 6700}, "Label8"},
      {{4500, 6700}, "Label7"},
      {{2000, 6800}, "(background)"},
      {{600, 300}, "(background)"},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(hitName(c.at), c.expected) << "at " << c.at.x << "," << c.at.y;
  }
}

// Every point of a zone (on a 15-twip grid) reaches the zone exactly where no block covers it.
struct FreePart {
  const char* zone;
  std::vector<rt::Rect> free;
};

bool inAny(const std::vector<rt::Rect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const rt::Rect& r) { return r.contains(x, y); });
}

TEST_F(CourseDesign, CheckpointZonesAndEMarkAreReachableOnlyOnTheirFreeParts) {
  const FreePart cases[] = {
      {"Label4", {{255, 4920, 225, 495}}},
      {"Label5", {{600, 3735, 495, 225}}},
      {"Label6", {{255, 1080, 225, 495}}},
      {"Label2", {{735, 600, 225, 495}}},
      {"Label9", {{1215, 1200, 225, 495}}},
      {"Label10", {{1695, 2520, 225, 495}}},
      {"Label11", {{1695, 5400, 225, 255}, {1695, 5655, 480, 225}}},
      {"Label12", {{2415, 3240, 225, 495}}},
      {"Label13", {{2415, 1200, 225, 255}, {2175, 1455, 465, 225}, {2175, 1680, 225, 15}}},
      {"Label14", {{5535, 5655, 240, 225}}},
      {"Label15", {{7455, 5400, 225, 255}, {7455, 5655, 480, 225}}},
      {"Label16", {{8895, 5175, 480, 225}, {8895, 5400, 225, 255}}},
      {"Command20", {{6240, 2400, 375, 240}, {6240, 2640, 240, 135}}},
  };
  for (const FreePart& c : cases) {
    SCOPED_TRACE(c.zone);
    const rt::Rect r = ctl(c.zone).bounds();
    for (int y = r.top; y < r.bottom(); y += 15) {
      for (int x = r.left; x < r.right(); x += 15) {
        const bool reached = hitName({x, y}) == c.zone;
        ASSERT_EQ(reached, inAny(c.free, x, y)) << "at " << x << "," << y << " hit " << hitName({x, y});
      }
    }
  }
}

TEST_F(CourseDesign, SweeperAndOuterWallLieOutsideTheClientArea) {
  EXPECT_GE(ctl("Command21").Left, kClientWidth);
  EXPECT_EQ(ctl("Command1", 0).Left + 15, kClientWidth);
  for (int y = 0; y < 6135; y += 15) ASSERT_NE(hitName({9840, y}), "Command1(0)") << y;
}

}  // namespace
}  // namespace sorori::test
