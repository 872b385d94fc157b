#include "tools/planner/planner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "frame/screen_flow.h"
#include "tools/planner/lattice.h"
#include "tools/planner/motion.h"

namespace sorori::planner {

namespace {

constexpr int kTick = rt::Runtime::kMinimumTimerPeriodMs;
// Bars are pushed 2 twips per report over the bar zones; the way past them is planned as
// if they stood this much wider, and then checked against where they really go.
constexpr int kBarAllowances[] = {0, 30, 60, 90, 120};
constexpr int kLaneTicks = 800;   // longer than a full back-and-forth of every gate
constexpr int kCrossTicks = 900;  // more than a lap of the crosses' centres

// What landing on a control of the course does, said for a reader of the script.
std::string noteOn(std::string_view target) {
  const std::string on = "on " + std::string(target);
  const std::optional<legend::Entry> e = legend::entryOf(target);
  if (!e) return on;
  switch (e->role) {
    case legend::Role::Checkpoint: return on + ": checkpoint " + std::to_string(e->number);
    case legend::Role::PMark:
      return on + (e->number == 1 ? ": the gates start" : ": the second P mark, the black block turns into a P mark");
    case legend::Role::BlackBlock: return on + ": the gates stop, the crosses start";
    default: return on;
  }
}


// Watches a run as the game judges it, and how close it comes to losing: every stroke
// between two reports and every tick the cursor rests through, against every deadly block.
class Referee {
 public:
  explicit Referee(Session& s) : s_(s) {}

  // The run is on once the S mark has hidden itself; before that no contact counts.
  bool runOn() const {
    const rt::Form* f = s_.screen();
    if (!f || f->name() != kCourseScreen) return false;
    const rt::Control* sMark = f->findControl(legend::kSMark);
    return sMark && !sMark->Visible;
  }

  // Runs the clock to t, looking at the resting cursor after every tick.
  void advanceTo(std::int64_t t) {
    while (failure.empty()) {
      const auto d = s_.runtime().nextDeadline();
      if (!d || *d > t) break;
      s_.advanceTo(*d);
      if (lostRun()) return;
      noteMotion(true);
      watch(s_.cursor(), s_.cursor(), "resting");
    }
    s_.advanceTo(t);
  }

  void report(const Report& r) {
    advanceTo(r.t);
    if (!failure.empty()) return;
    ++reports;
    const Pt from = s_.cursor();
    if (runOn()) watch(from, r.at, "stroke");
    s_.apply(r);
    if (!lostRun()) noteMotion(false);  // the bars the cursor pushes are not timer motion
  }

  double staticClearance = 1e9;
  double movingClearance = 1e9;
  double lastClearance = 1e9;  // of the last stroke or rest watched
  int reports = 0;
  std::string failure;

 private:
  bool lostRun() {
    if (s_.screenName() == kGameOverScreen && failure.empty()) {
      failure = "the run was lost at " + std::to_string(s_.now()) + " ms";
    }
    return !failure.empty();
  }

  // Blocks that a timer has moved count as moving from then on.
  void noteMotion(bool byTimer) {
    const rt::Form* f = s_.screen();
    if (!f || f->name() != kCourseScreen) return;
    for (const Block& blk : deadlyBlocks(*f)) {
      auto [it, fresh] = last_.try_emplace(blk.name, blk.rect);
      if (!fresh && it->second != blk.rect) {
        if (byTimer) moved_.insert(blk.name);
        it->second = blk.rect;
      }
    }
  }

  void watch(Pt a, Pt b, const char* what) {
    if (!runOn()) return;
    lastClearance = 1e9;
    for (const Block& blk : deadlyBlocks(*s_.screen())) {
      const double c = strokeClearance(a, b, blk.rect);
      lastClearance = std::min(lastClearance, c);
      double& worst = moved_.count(blk.name) ? movingClearance : staticClearance;
      worst = std::min(worst, c);
      if (c <= 0 && failure.empty()) {
        failure = std::string(what) + " at " + std::to_string(s_.now()) + " ms touches " + blk.name;
      }
    }
  }

  Session& s_;
  std::map<std::string, rt::Rect> last_;
  std::set<std::string> moved_;
};

class Planner {
 public:
  explicit Planner(const PlanOptions& o)
      : o_(o), live_(std::make_unique<Session>()), ref_(std::make_unique<Referee>(*live_)),
        lat_(kClientWidth, kClientHeight) {}

  Plan run() {
    commit(startClick(*live_->screen(), 0));
    if (live_->screenName() != kCourseScreen) throw std::runtime_error("ＳＴＡＲＴ did not open the course");
    sMarkLeg();
    for (std::string_view zone : std::span(legend::kCheckpoints).first(9)) staticLeg(zone, false);
    staticLeg(legend::kFirstPMark, true);
    plan_.gatesTime = lastTime();
    laneLeg();
    plan_.crossesTime = lastTime();
    upperLeg();
    plan_.seconds = static_cast<int>((plan_.clickTime - plan_.sMarkTime) / 1000);
    return plan_;
  }

 private:
  const rt::Form& course() const { return *live_->screen(); }
  std::int64_t lastTime() const { return plan_.reports.empty() ? 0 : plan_.reports.back().t; }

  // Plays a report on the live program; it must land on its target and keep the margin the
  // plan promises.
  void commit(const Report& r) {
    if (!r.target.empty()) {
      const rt::Control* hit = course().hitTest(r.at.x, r.at.y);
      if (!hit || hit->displayName() != r.target) {
        throw std::runtime_error("a report meant for " + r.target + " lands elsewhere");
      }
    }
    const bool checked = ref_->runOn();
    ref_->report(r);
    if (!ref_->failure.empty()) throw std::runtime_error("the plan fails: " + ref_->failure);
    if (checked && ref_->lastClearance < std::min(o_.staticMargin, o_.movingMargin)) {
      throw std::runtime_error("a stroke comes closer to a block than planned");
    }
    plan_.reports.push_back(r);
  }

  // The topmost control at a lattice point of the live course, by name.
  std::string hitName(Pt p) const {
    const rt::Control* c = course().hitTest(p.x, p.y);
    return c ? c->displayName() : std::string();
  }

  // The lattice points where the control is topmost and the obstacles leave room.
  std::vector<int> freePart(const Obstacles& obs, std::string_view name) const {
    const rt::Rect b = course().control(name).bounds();
    std::vector<int> out;
    for (int y = (std::max(b.top, 0) + kPixel - 1) / kPixel * kPixel; y < b.bottom(); y += kPixel) {
      for (int x = (std::max(b.left, 0) + kPixel - 1) / kPixel * kPixel; x < b.right(); x += kPixel) {
        const Pt p{x, y};
        if (lat_.inside(p) && !obs.blocked(p) && hitName(p) == name) out.push_back(lat_.index(p));
      }
    }
    return out;
  }

  // The run starts on the first report over the S mark: before it no block counts, so
  // the cursor goes there straight from the title's button.
  void sMarkLeg() {
    const rt::Rect s = course().control(legend::kSMark).bounds();
    const Pt aim{s.left + s.width / 2, s.top + s.height / 2};
    Obstacles obs(lat_, rects(0), o_.staticMargin);
    Pt best{};
    double bestD = 1e9;
    for (int i : freePart(obs, legend::kSMark)) {
      const Pt p = lat_.point(i);
      if (distance(p, aim) < bestD) bestD = distance(p, aim), best = p;
    }
    if (bestD == 1e9) throw std::runtime_error("no room on the S mark");
    commit({best, lastTime() + kTick, false, std::string(legend::kSMark), "onto the S mark: the run and its clock start"});
    plan_.sMarkTime = lastTime();
  }

  std::vector<rt::Rect> rects(int barAllowance) const {
    std::vector<rt::Rect> out;
    for (const Block& b : deadlyBlocks(course())) {
      rt::Rect r = b.rect;
      if (b.role == legend::Role::Bar) r = {r.left - barAllowance, r.top, r.width + 2 * barAllowance, r.height};
      out.push_back(r);
    }
    return out;
  }

  // A leg among blocks that move only when the cursor pushes them: a lattice path around
  // them, cut into strokes, played on the live program and checked there. Retried with
  // more room around the bars when they slide too close.
  void staticLeg(std::string_view target, bool trigger) {
    const std::vector<Report> before = plan_.reports;
    std::string why;
    for (int allowance : kBarAllowances) {
      try {
        tryStaticLeg(target, trigger, allowance);
        return;
      } catch (const std::runtime_error& e) {
        why = e.what();
        plan_.reports = before;
        live_ = Session::replay(before);
        ref_ = std::make_unique<Referee>(*live_);
      }
    }
    throw std::runtime_error("no way to " + std::string(target) + ": " + why);
  }

  void tryStaticLeg(std::string_view target, bool trigger, int allowance) {
    Obstacles obs(lat_, rects(allowance), o_.staticMargin);
    const std::vector<int> region = freePart(obs, target);
    const std::vector<float> field = distanceField(obs, region);
    const std::vector<Pt> path = descend(obs, field, live_->cursor());
    if (path.empty()) throw std::runtime_error("no lattice path");
    // Landing on a mark that starts something, on the way to another goal, would start it early.
    auto allowed = [&](Pt p) {
      const std::string n = hitName(p);
      return n != legend::kFirstPMark && n != legend::kSecondPMark && n != legend::kBlackBlock;
    };
    const std::vector<Pt> pts = strokes(obs, path, allowed);
    if (pts.empty()) throw std::runtime_error("no strokes along the path");
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const bool last = i + 1 == pts.size();
      Report r{pts[i], lastTime() + kTick};
      if (last) {
        r.target = target;
        r.note = noteOn(target);
        // A report that starts timers comes half a period off the grid of the others.
        if (trigger) r.t += kTick / 2;
      }
      commit(r);
    }
  }

  std::vector<Report> search(const std::vector<Goal>& goals, int ticks, const char* where) {
    const Motion motion = recordMotion(plan_.reports, ticks, lat_);
    SearchParams params;
    params.staticMargin = o_.staticMargin;
    params.movingMargin = o_.movingMargin;
    params.horizon = ticks;
    params.greed = o_.greed;
    const std::int64_t s0 = plan_.sMarkTime;
    const int guard = o_.clockMarginMs;
    params.clickAllowed = [s0, guard](std::int64_t t) {
      const std::int64_t into = (t - s0) % 1000;
      return into >= guard && into <= 1000 - guard;
    };
    const SearchOutcome found = searchMotion(motion, lat_, live_->cursor(), 1, goals, params);
    plan_.searched += found.expanded;
    if (!found.found) throw std::runtime_error(std::string("no way found ") + where);
    return found.reports;
  }

  // The bottom lane while the gates slide: zones 10 to 12, the second P mark, and up the
  // right channel to the black block, now a P mark.
  void laneLeg() {
    const std::vector<Goal> goals = {{std::string(legend::kCheckpoints[9])},
                                     {std::string(legend::kSecondPMark)},
                                     {std::string(legend::kCheckpoints[10])},
                                     {std::string(legend::kCheckpoints[11])},
                                     {std::string(legend::kBlackBlock), true}};
    for (Report r : search(goals, kLaneTicks, "through the bottom lane")) {
      if (!r.target.empty()) r.note = noteOn(r.target);
      commit(r);
    }
  }

  // The upper area while the crosses revolve, to a click on the E mark.
  void upperLeg() {
    const std::vector<Goal> goals = {{std::string(legend::kEMark), false, true}};
    for (Report r : search(goals, kCrossTicks, "among the crosses to the E mark")) {
      if (r.target == legend::kEMark) r.note = "click the E mark: all twelve zones and the third P mark are passed";
      commit(r);
    }
    if (live_->screenName() != kClearScreen) throw std::runtime_error("the click on the E mark did not win");
    plan_.clickTime = lastTime();
  }

  PlanOptions o_;
  std::unique_ptr<Session> live_;
  std::unique_ptr<Referee> ref_;
  Lattice lat_;
  Plan plan_;
};

}  // namespace

Plan planWinningRun(const PlanOptions& options) { return Planner(options).run(); }

Verdict verifyPlan(const std::vector<Report>& reports) {
  Verdict v;
  Session s;
  Referee ref(s);
  for (const Report& r : reports) {
    ref.report(r);
    if (!ref.failure.empty()) break;
    if (s.screenName() == kClearScreen) break;
  }
  v.reports = ref.reports - 1;  // the click on ＳＴＡＲＴ is not on the course
  v.staticClearance = ref.staticClearance;
  v.movingClearance = ref.movingClearance;
  if (!ref.failure.empty()) {
    v.failure = ref.failure;
    return v;
  }
  if (s.screenName() != kClearScreen) {
    v.failure = "the last report leaves the screen " + s.screenName() + ", not the clear screen";
    return v;
  }
  v.seconds = s.elapsedSeconds();
  const std::int64_t click = s.now();
  s.advanceTo(click + 5000);
  if (const rt::Form* f = s.screen(); f && f->name() == kClearScreen) v.timeCaption = f->control("Label2").Caption;
  s.advanceTo(click + 8000);
  v.screenAfter8s = s.screenName();
  v.won = true;
  return v;
}

std::string planScript(const Plan& plan, const Verdict& verdict) {
  std::ostringstream os;
  const double onCourse = double(plan.clickTime - plan.sMarkTime) / 1000.0;
  os << "# A winning run planned by sorori-plan against the game itself: " << verdict.reports
     << " mouse reports in " << onCourse << " s from the S mark to the E mark, clock at " << plan.seconds << ".\n"
     << "# Every stroke is straight, at most " << kMaxStroke
     << " twips long and clear of every block; one report per 16 ms tick at most.\n"
     << "# Reports that start timers (the P marks) come 8 ms off the grid of the others, so the\n"
     << "# gates and crosses tick half a period away from every later report.\n"
     << "# Closest approach: " << std::lround(verdict.staticClearance) << " twips to a still block, "
     << std::lround(verdict.movingClearance) << " to a moving one.\n";
  std::int64_t t = 0;
  bool midShown = false;
  for (std::size_t i = 0; i < plan.reports.size(); ++i) {
    const Report& r = plan.reports[i];
    const Report* prev = i > 0 ? &plan.reports[i - 1] : nullptr;
    if (prev && prev->t == plan.sMarkTime) os << "# --- The left maze: checkpoints 1 to 9.\n";
    if (prev && prev->target == legend::kCheckpoints[8]) os << "# --- The bar corridor, down to the first P mark.\n";
    if (prev && prev->t == plan.gatesTime) {
      os << "# --- The bottom lane while the gates slide: checkpoints 10 to 12, the second P mark,\n"
         << "# --- resting in the pockets above the gates, and up the right channel.\n";
    }
    if (prev && prev->t == plan.crossesTime) os << "# --- The upper area among the revolving crosses.\n";
    const std::int64_t gap = r.t - t;
    if (gap > 0) {
      if (gap % kTick == 0) {
        os << "tick " << gap / kTick << '\n';
      } else {
        os << "wait " << gap << '\n';
      }
    }
    t = r.t;
    os << (r.click ? "click " : "move ") << r.at.x << ' ' << r.at.y;
    if (!r.note.empty()) os << "  # " << r.note;
    os << '\n';
    if (r.t == plan.sMarkTime) {
      os << "dump\n#> screen = \"" << kCourseScreen << "\"\n#> " << legend::kSMark << ".visible = false\n#> "
         << legend::kClock << ".enabled = true\n";
    } else if (r.t == plan.gatesTime) {
      os << "dump\n#> vars.Pass9 = 1\n#> " << legend::kFirstPMark << ".visible = false\n#> "
         << legend::kGates[0].rightward << ".enabled = true\n";
    } else if (r.t == plan.crossesTime) {
      os << "dump\n#> vars.Pass12 = 1\n#> vars.Pass13 = 1\n#> " << legend::kBlackBlock << ".visible = false\n#> "
         << legend::kBlueCross.armTimers[0] << ".enabled = true\n";
    } else if (!midShown && r.t >= (plan.crossesTime + plan.clickTime) / 2 && !r.click) {
      // Half-way among the crosses: the whole course in motion.
      midShown = true;
      os << "dump\n#> screen = \"" << kCourseScreen << "\"\n#> " << legend::kGates[0].rightward << ".enabled = false\n";
    }
  }
  os << "dump\n#> screen = \"ゲームクリア\"\n#> vars.ElapsedSeconds = " << plan.seconds << '\n'
     << "wait 5000\ndump\n#> Label2.caption = \"" << plan.seconds << "\"\n"
     << "wait 3000\ndump\n#> screen = \"タイトル\"\n";
  return os.str();
}

}  // namespace sorori::planner
