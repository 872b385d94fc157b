// The legend of the course against the course itself: every control has its one entry,
// the places the tests steer to lie on the controls the legend names, and the blocks the
// legend calls deadly are exactly the ones that end a run.
#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "tests/course/course_harness.h"

namespace sorori::test {
namespace {

using CourseLegend = CourseTest;

TEST_F(CourseLegend, NamesEveryControlOfTheCourseOnce) {
  std::set<std::string> onCourse;
  for (const auto& c : course().controls()) {
    onCourse.insert(c->name());
    EXPECT_TRUE(legend::entryOf(c->name())) << c->name() << " has no entry";
  }
  std::set<std::string_view> seen;
  for (const legend::Entry& e : legend::entries()) {
    EXPECT_TRUE(seen.insert(e.name).second) << e.name << " twice";
    EXPECT_TRUE(onCourse.count(std::string(e.name))) << e.name << " is not on the course";
  }
  EXPECT_EQ(seen.size(), onCourse.size());
  EXPECT_FALSE(legend::entryOf("Command99"));
}

TEST_F(CourseLegend, KindsAndNumbersMatchTheControls) {
  for (const legend::Entry& e : legend::entries()) {
    SCOPED_TRACE(std::string(e.name));
    const rt::Control* single = course().findControl(e.name);
    const rt::ControlKind kind = single ? single->kind() : course().controlArray(e.name)(0).kind();
    switch (e.role) {
      case legend::Role::Checkpoint:
      case legend::Role::BarZone:
      case legend::Role::UpperArea:
      case legend::Role::TimeCaption:
      case legend::Role::TimeBox: EXPECT_EQ(kind, rt::ControlKind::Label); break;
      case legend::Role::Clock:
      case legend::Role::GateMotion:
      case legend::Role::SweeperMotion:
      case legend::Role::CentreMotion:
      case legend::Role::ArmMotion: EXPECT_EQ(kind, rt::ControlKind::Timer); break;
      default: EXPECT_EQ(kind, rt::ControlKind::Block);
    }
  }
  for (int k = 0; k < 12; ++k) EXPECT_EQ(legend::entryOf(legend::kCheckpoints[k])->number, k + 1);
  EXPECT_EQ(legend::entryOf(legend::kBlackBlock)->number, 3);  // the third P mark
}

TEST_F(CourseLegend, PlacesOfTheTestsLieOnTheirControls) {
  for (const Place& p : kPlaces) EXPECT_EQ(hitName(p.at), p.control) << p.at.x << "," << p.at.y;
}

class DeadlyLegend : public CourseTest {
 protected:
  // The point nearest the block's middle where it is topmost inside the client area, if it
  // has one. (A mark that hides itself uncovers what lies below it, so not its edge.)
  std::optional<Point> topmostPoint(const rt::Control& block) const {
    const rt::Rect r = block.bounds();
    const Point mid{r.left + r.width / 2, r.top + r.height / 2};
    std::optional<Point> best;
    long bestD = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom(), kClientHeight); y += 15) {
      for (int x = std::max(r.left, 0); x < std::min(r.right(), kClientWidth); x += 15) {
        const long d = long(x - mid.x) * (x - mid.x) + long(y - mid.y) * (y - mid.y);
        if ((!best || d < bestD) && hitName({x, y}) == block.displayName()) best = Point{x, y}, bestD = d;
      }
    }
    return best;
  }
};

// During the run, one report onto each block: the run ends exactly where the legend says
// the block is deadly. The black block is judged black, and again once it is a P mark.
TEST_F(DeadlyLegend, DeadlyBlocksAreTheOnesThatEndTheRun) {
  int judged = 0;
  for (bool turned : {false, true}) {
    std::vector<std::pair<std::string, int>> blocks;
    for (const auto& c : course().controls()) {
      if (c->kind() == rt::ControlKind::Block) blocks.emplace_back(c->name(), c->index());
    }
    for (const auto& [name, index] : blocks) {
      startRun();
      if (turned) {
        move(kFirstPMark);
        move(kSecondPMark);
        park();
      }
      const rt::Control& block = ctl(name, index);
      SCOPED_TRACE(block.displayName() + (turned ? " after the second P mark" : ""));
      const bool deadly = legend::isDeadly(block);
      if (const std::optional<Point> at = topmostPoint(block)) {
        move(*at);
        EXPECT_EQ(screen() == kGameOverScreen, deadly);
        ++judged;
      }
      enterCourse();
    }
  }
  EXPECT_GT(judged, 120);  // all but the few blocks with no point of their own in the window
}

}  // namespace
}  // namespace sorori::test
