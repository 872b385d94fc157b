// The route planner: a winning run planned afresh against the game, the checks that judge
// a plan, and the pieces the planner is made of (strokes, lattice paths, the search
// through moving blocks).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "course/course_legend.h"
#include "tests/support/file_size_limit.h"
#include "tools/planner/geometry.h"
#include "tools/planner/lattice.h"
#include "tools/planner/motion.h"
#include "tools/planner/planner.h"
#include "tools/planner/script_file.h"
#include "tests/solver/plan_file.h"

namespace sorori::planner {
namespace {

constexpr int kTick = 16;

// One plan, made afresh from the game, for every test of the suite. A course or runtime that
// leaves no way to win fails every one of them with the planner's reason. Where the suite's
// tests run one process each, the plan is made once beforehand (solver_plan_once) and
// read from the file SORORI_PLANNED_RUN names.
class WinningRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char* path = std::getenv("SORORI_PLANNED_RUN"); path && *path) {
      std::ifstream in(path, std::ios::binary);
      if (auto p = readPlan(in)) {
        plan_ = new Plan(std::move(*p));
      } else {
        why_ = std::string("the planned run in ") + path + " cannot be read";
      }
      return;
    }
    try {
      plan_ = new Plan(planWinningRun());
    } catch (const std::exception& e) {
      why_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete plan_;
    plan_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(plan_, nullptr) << "no winning run planned: " << why_; }
  static const Plan& plan() { return *plan_; }
  static Plan* plan_;
  static std::string why_;
};
std::string WinningRun::why_;
Plan* WinningRun::plan_ = nullptr;

// Every report after the one that lands on `target` comes `ms` later (or earlier), as if the
// real window ran that far behind the motion that report started.
void shiftAfter(std::vector<Report>& rs, std::string_view target, std::int64_t ms) {
  bool after = false;
  for (Report& r : rs) {
    if (after) r.t += ms;
    after = after || r.target == target;
  }
}

bool startsTimers(const Report& r) { return r.target == legend::kFirstPMark || r.target == legend::kBlackBlock; }

TEST_F(WinningRun, WinsAndReturnsToTheTitle) {
  const Verdict v = verifyPlan(plan().reports);
  ASSERT_TRUE(v.won) << v.failure;
  EXPECT_EQ(v.seconds, plan().seconds);
  EXPECT_EQ(v.seconds, (plan().clickTime - plan().sMarkTime) / 1000);
  EXPECT_EQ(v.timeCaption, std::to_string(plan().seconds));
  EXPECT_EQ(v.screenAfter8s, "タイトル");
  const PlanOptions margins;
  EXPECT_GE(v.staticClearance, margins.staticMargin);
  EXPECT_GE(v.movingClearance, margins.movingMargin);
}

TEST_F(WinningRun, MovesAsAHandCan) {
  const std::vector<Report>& rs = plan().reports;
  ASSERT_GE(rs.size(), 3u);
  // From the S mark on: whole pixels, strokes of at most 240 twips, at most one report a tick.
  for (std::size_t i = 2; i < rs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "report " << i << " at " << rs[i].t << " ms");
    EXPECT_EQ(rs[i].at.x % kPixel, 0);
    EXPECT_EQ(rs[i].at.y % kPixel, 0);
    EXPECT_LE(distance(rs[i - 1].at, rs[i].at), kMaxStroke);
    EXPECT_GE(rs[i].t - rs[i - 1].t, kTick);
    // Reports that start timers come half a tick off the grid of all the others.
    EXPECT_EQ(rs[i].t % kTick, startsTimers(rs[i]) ? kTick / 2 : 0);
  }
  EXPECT_TRUE(rs.back().click);
}

// The reports that matter carry the control they are for, in course order, and land on it
// when the plan is played.
TEST_F(WinningRun, ReportsCarryTheControlsTheyLandOn) {
  std::vector<std::string> expected = {"Label1", std::string(legend::kSMark)};
  for (int k = 0; k < 9; ++k) expected.emplace_back(legend::kCheckpoints[k]);
  for (std::string_view t : {legend::kFirstPMark, legend::kCheckpoints[9], legend::kSecondPMark,
                             legend::kCheckpoints[10], legend::kCheckpoints[11], legend::kBlackBlock, legend::kEMark}) {
    expected.emplace_back(t);
  }
  std::vector<std::string> targets;
  Session s;
  for (const Report& r : plan().reports) {
    s.advanceTo(r.t);
    if (!r.target.empty()) {
      targets.push_back(r.target);
      const rt::Control* hit = s.screen()->hitTest(r.at.x, r.at.y);
      EXPECT_EQ(hit ? hit->displayName() : std::string(), r.target) << "report at " << r.t << " ms";
    }
    s.apply(r);
  }
  EXPECT_EQ(targets, expected);
  EXPECT_EQ(s.screenName(), "ゲームクリア");
}

TEST_F(WinningRun, ScriptMeetsItsOwnExpectations) {
  const Verdict v = verifyPlan(plan().reports);
  const std::string script = planScript(plan(), v);
  const test::ScriptResult result = test::runScenario(script);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> failures = test::checkExpectations(script, result);
  EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
  ASSERT_FALSE(result.dumps.empty());
  EXPECT_EQ(result.dumps.back()["screen"].asString(), "タイトル");
}

// The plan keeps its margins so that a real window a tick ahead or behind still wins; the
// same checks must catch plans that touch a block or skip a mark.
TEST_F(WinningRun, VerdictJudgesAlteredPlans) {
  struct Case {
    const char* what;
    void (*alter)(std::vector<Report>&);
    bool wins;
    const char* failure;  // part of the failure message when it loses
  };
  const Case cases[] = {
      {"the lane a tick behind the gates", [](std::vector<Report>& rs) { shiftAfter(rs, legend::kFirstPMark, kTick); }, true, ""},
      {"the lane a tick ahead of the gates", [](std::vector<Report>& rs) { shiftAfter(rs, legend::kFirstPMark, -kTick); }, true, ""},
      {"the upper area a tick behind the crosses", [](std::vector<Report>& rs) { shiftAfter(rs, legend::kBlackBlock, kTick); }, true, ""},
      {"the upper area a tick ahead of the crosses", [](std::vector<Report>& rs) { shiftAfter(rs, legend::kBlackBlock, -kTick); }, true, ""},
      {"a report in the maze pushed into a wall",
       [](std::vector<Report>& rs) { rs[3].at = {600, std::clamp(rs[3].at.y, 4500, 6100)}; }, false, "touches Command1(1)"},
      {"the second P mark left out",
       [](std::vector<Report>& rs) { std::erase_if(rs, [](const Report& r) { return r.target == legend::kSecondPMark; }); },
       false, "Command7"},
      {"the lane a second behind the gates", [](std::vector<Report>& rs) { shiftAfter(rs, legend::kFirstPMark, 1000); }, false, "touches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Report> rs = plan().reports;
    c.alter(rs);
    const Verdict v = verifyPlan(rs);
    EXPECT_EQ(v.won, c.wins) << v.failure;
    if (!c.wins) {
      EXPECT_NE(v.failure.find(c.failure), std::string::npos) << v.failure;
    }
  }
}

// --- The pieces.

// A scenario that cannot be written is a failure with one line naming where; a written one
// is the scenario's text, to the file or to standard output.
TEST(PlanOutput, WriteFailuresAreReportedWithWhere) {
  char folder[] = "/tmp/sorori-plan-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::ostringstream failedOut;
  failedOut.setstate(std::ios::badbit);  // standard output on a full device
  struct Case {
    std::string path;
    std::ostream* out;
    std::string want;
  } cases[] = {
      {dir + "/none/run.scn", nullptr,
       "sorori-plan: cannot write the plan to \"" + dir + "/none/run.scn\": the folder \"" + dir +
           "/none\": No such file or directory\n"},
      {"/dev/full", nullptr, "sorori-plan: cannot write the plan to \"/dev/full\": No space left on device\n"},
      {"", &failedOut, "sorori-plan: cannot write standard output\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_FALSE(writeScript("move 1 2\n", c.path, c.out ? *c.out : out, err)) << c.path;
    EXPECT_EQ(err.str(), c.want) << c.path;
  }
  std::ostringstream out, err;
  ASSERT_TRUE(writeScript("move 1 2\n", dir + "/run.scn", out, err)) << err.str();
  const auto text = [&] {
    std::ifstream written(dir + "/run.scn", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(written), {});
  };
  EXPECT_EQ(text(), "move 1 2\n");
  // A plan whose write fails midway (a full disk) leaves the one there whole.
  {
    const test::FileSizeLimit full(12);
    std::ostringstream failed;
    EXPECT_FALSE(writeScript("move 3 4\nmove 5 6\n", dir + "/run.scn", out, failed));
    EXPECT_EQ(failed.str(), "sorori-plan: cannot write the plan beside \"" + dir + "/run.scn\": File too large\n");
  }
  EXPECT_EQ(text(), "move 1 2\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "nothing left beside it";
  ASSERT_TRUE(writeScript("move 1 2\n", "", out, err));
  EXPECT_EQ(out.str(), "move 1 2\n");
  EXPECT_EQ(err.str(), "");
  std::filesystem::remove_all(dir);
}

TEST(Strokes, TouchAndClearance) {
  struct Case {
    Pt a, b;
    rt::Rect r;
    bool touches;
    double clearance;
  };
  const Case cases[] = {
      {{0, 0}, {100, 0}, {50, -10, 10, 20}, true, 0},      // straight through
      {{0, 0}, {40, 0}, {50, -10, 10, 20}, false, 10},     // stops short
      {{0, 0}, {50, 0}, {50, -10, 10, 20}, true, 0},       // ends on the edge
      {{0, 30}, {100, 30}, {50, -10, 10, 20}, false, 20},  // passes below
      {{0, 0}, {100, 100}, {20, 10, 20, 20}, true, 0},     // diagonal across a corner
      {{0, 0}, {100, 100}, {60, 0, 40, 30}, false, 15},    // diagonal past a corner
      {{10, 10}, {10, 10}, {0, 0, 20, 20}, true, 0},       // a rest inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ")");
    EXPECT_EQ(strokeTouches(c.a, c.b, c.r), c.touches);
    EXPECT_NEAR(strokeClearance(c.a, c.b, c.r), c.clearance, 0.01);
  }
}

TEST(Lattice, PathAroundAWallCutIntoStrokes) {
  const Lattice lat(600, 300);
  const rt::Rect wall{285, 0, 30, 210};  // a gap below it, y 210 to 300
  const Obstacles obs(lat, {wall}, 15);
  std::vector<int> goal;
  for (int i = 0; i < lat.size(); ++i) {
    if (lat.point(i).x >= 540 && !obs.blocked(i)) goal.push_back(i);
  }
  const std::vector<Pt> path = descend(obs, distanceField(obs, goal), {30, 30});
  ASSERT_FALSE(path.empty());
  const std::vector<Pt> pts = strokes(obs, path, [](Pt) { return true; });
  ASSERT_FALSE(pts.empty());
  Pt from{30, 30};
  bool under = false;
  for (const Pt& p : pts) {
    EXPECT_LE(distance(from, p), kMaxStroke);
    EXPECT_GE(strokeClearance(from, p, wall), 15);
    under = under || p.y >= 225;
    from = p;
  }
  EXPECT_TRUE(under) << "the strokes go round the wall's foot";
  EXPECT_GE(pts.back().x, 540);
}

// A corridor with a pocket above it and a gate sweeping its whole height from the far end:
// the cursor has to wait in the pocket while the gate goes by beneath.
Motion pocketCorridor(bool pocketOpen) {
  Motion m;
  m.t0 = 8;
  m.still.push_back({"wall", {0, 0, 300, 150}});
  m.still.push_back({"wall", {420, 0, 480, 150}});
  if (!pocketOpen) m.still.push_back({"wall", {300, 0, 120, 150}});
  m.moving = {"gate"};
  for (int k = 0; k <= 130; ++k) m.frames.push_back({{900 - 20 * k, 150, 60, 150}});
  m.hitNames = {"", "goal"};
  const Lattice lat(900, 300);
  m.hit.assign(static_cast<std::size_t>(lat.size()), 0);
  for (int i = 0; i < lat.size(); ++i) {
    if (lat.point(i).x >= 780 && lat.point(i).y >= 165) m.hit[static_cast<std::size_t>(i)] = 1;
  }
  return m;
}

TEST(Search, WaitsInAPocketForAGate) {
  const Lattice lat(900, 300);
  const Motion m = pocketCorridor(true);
  const Goal goals[] = {{"goal"}};
  SearchParams params;
  params.staticMargin = 15;
  params.movingMargin = 30;
  params.horizon = 125;
  const SearchOutcome found = searchMotion(m, lat, {60, 225}, 1, goals, params);
  ASSERT_TRUE(found.found);
  Pt from{60, 225};
  bool hid = false;
  for (const Report& r : found.reports) {
    SCOPED_TRACE(testing::Message() << "report at " << r.t << " ms to (" << r.at.x << "," << r.at.y << ")");
    ASSERT_EQ((r.t - m.t0 - kTick / 2) % kTick, 0) << "reports fall between the gate's ticks";
    const int k = static_cast<int>((r.t - m.t0 - kTick / 2) / kTick);
    for (int j = k - 1; j <= k + 1; ++j) {
      const rt::Rect gate = m.frames[static_cast<std::size_t>(std::clamp(j, 0, 130))][0];
      EXPECT_GE(strokeClearance(r.at, r.at, gate), params.movingMargin) << "frame " << j;
      if (j <= k) {
        EXPECT_GE(strokeClearance(from, r.at, gate), params.movingMargin) << "stroke, frame " << j;
      }
    }
    EXPECT_LE(distance(from, r.at), kMaxStroke);
    hid = hid || r.at.y < 150;
    from = r.at;
  }
  EXPECT_TRUE(hid) << "the cursor hid in the pocket";
  EXPECT_EQ(m.hitAt(lat, found.reports.back().at), "goal");

  const Motion closed = pocketCorridor(false);
  EXPECT_FALSE(searchMotion(closed, lat, {60, 225}, 1, goals, params).found) << "no pocket, no way past the gate";
}

}  // namespace
}  // namespace sorori::planner
