#include "tools/planner/motion.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_set>

namespace sorori::planner {

namespace {
constexpr int kTick = rt::Runtime::kMinimumTimerPeriodMs;
}

Motion recordMotion(const std::vector<Report>& prefix, int ticks, const Lattice& lat) {
  Motion m;
  m.t0 = prefix.empty() ? 0 : prefix.back().t;
  auto session = Session::replay(prefix);
  session->leaveWindow();
  const rt::Form* form = session->screen();
  std::vector<std::vector<Block>> snaps;
  snaps.reserve(static_cast<std::size_t>(ticks) + 1);
  for (int k = 0; k <= ticks; ++k) {
    snaps.push_back(deadlyBlocks(*form));
    session->advanceTo(m.t0 + std::int64_t{k + 1} * kTick);
  }
  // A block moved if any frame shows it elsewhere than the first.
  const std::vector<Block>& first = snaps.front();
  std::vector<bool> moved(first.size(), false);
  for (const auto& snap : snaps) {
    for (std::size_t i = 0; i < first.size() && i < snap.size(); ++i) {
      if (snap[i].rect != first[i].rect) moved[i] = true;
    }
  }
  std::vector<std::size_t> movingIdx;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (moved[i]) {
      m.moving.push_back(first[i].name);
      movingIdx.push_back(i);
    } else {
      m.still.push_back(first[i]);
    }
  }
  for (const auto& snap : snaps) {
    std::vector<rt::Rect> frame;
    for (std::size_t i : movingIdx) frame.push_back(snap[i].rect);
    m.frames.push_back(std::move(frame));
  }

  // What lies under the moving blocks: hide them in this throwaway program and ask the
  // form itself what is topmost at every lattice point.
  for (const std::string& name : m.moving) {
    for (const auto& c : form->controls()) {
      if (c->displayName() == name) c->Visible = false;
    }
  }
  m.hitNames.push_back("");
  std::map<const rt::Control*, std::int16_t> ids;
  m.hit.assign(static_cast<std::size_t>(lat.size()), 0);
  for (int i = 0; i < lat.size(); ++i) {
    const Pt p = lat.point(i);
    const rt::Control* c = form->hitTest(p.x, p.y);
    if (!c) continue;
    auto [it, fresh] = ids.try_emplace(c, static_cast<std::int16_t>(m.hitNames.size()));
    if (fresh) m.hitNames.push_back(c->displayName());
    m.hit[static_cast<std::size_t>(i)] = it->second;
  }
  return m;
}

namespace {

// Strokes a hand makes within one report: 16 directions at a few lengths, all whole pixels.
std::vector<Pt> strokeSet() {
  std::vector<Pt> out;
  const double pi = std::acos(-1.0);
  for (int r : {3, 6, 11, 16}) {
    for (int i = 0; i < 16; ++i) {
      const double a = 2 * pi * i / 16;
      Pt v{static_cast<int>(std::lround(r * std::cos(a))) * kPixel,
           static_cast<int>(std::lround(r * std::sin(a))) * kPixel};
      while (distance({0, 0}, v) > kMaxStroke) {
        v.x -= ((v.x > 0) - (v.x < 0)) * kPixel;
        v.y -= ((v.y > 0) - (v.y < 0)) * kPixel;
      }
      if ((v.x || v.y) && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
  }
  return out;
}

// For every lattice point, the frames in which a grown moving block covers it: one bit per
// frame. A cursor may rest on a point through the frames where its bit is clear.
class Busy {
 public:
  Busy(const Lattice& lat, const std::vector<std::vector<rt::Rect>>& grown)
      : last_(static_cast<int>(grown.size()) - 1), words_((grown.size() + 63) / 64),
        bits_(static_cast<std::size_t>(lat.size()) * words_, 0) {
    for (std::size_t k = 0; k < grown.size(); ++k) {
      for (const rt::Rect& g : grown[k]) {
        const int c0 = std::max(0, (g.left + kPixel - 1) / kPixel), c1 = std::min(lat.cols() - 1, g.right() / kPixel);
        const int r0 = std::max(0, (g.top + kPixel - 1) / kPixel), r1 = std::min(lat.rows() - 1, g.bottom() / kPixel);
        for (int row = r0; row <= r1; ++row) {
          for (int col = c0; col <= c1; ++col) {
            bits_[static_cast<std::size_t>(row * lat.cols() + col) * words_ + k / 64] |= std::uint64_t{1} << (k % 64);
          }
        }
      }
    }
  }
  int last() const { return last_; }
  bool at(int i, int k) const {
    k = std::clamp(k, 0, last_);
    return bits_[word(i, k)] >> (k % 64) & 1;
  }
  bool anyIn(int i, int from, int to) const {
    for (int k = from; k <= to; ++k) {
      if (at(i, k)) return true;
    }
    return false;
  }
  // The first busy frame at or after k (last() + 1 if none).
  int nextBusy(int i, int k) const {
    k = std::max(k, 0);
    while (k <= last_) {
      const std::uint64_t w = bits_[word(i, k)] >> (k % 64);
      if (w) return k + std::countr_zero(w);
      k = (k / 64 + 1) * 64;
    }
    return last_ + 1;
  }
  // The last busy frame at or before k (-1 if none).
  int prevBusy(int i, int k) const {
    k = std::min(k, last_);
    while (k >= 0) {
      const std::uint64_t w = bits_[word(i, k)] << (63 - k % 64);
      if (w) return k - std::countl_zero(w);
      k = (k / 64) * 64 - 1;
    }
    return -1;
  }

 private:
  std::size_t word(int i, int k) const { return static_cast<std::size_t>(i) * words_ + static_cast<std::size_t>(k / 64); }
  int last_;
  std::size_t words_;
  std::vector<std::uint64_t> bits_;
};

// The strokes of one search tested against the still blocks once per lattice point and
// direction. The goals' own blocks, open in some stages only, are tested apart.
class StillStrokes {
 public:
  StillStrokes(const Motion& motion, const Lattice& lat, std::span<const Goal> goals, int margin)
      : lat_(lat), common_(lat, commonRects(motion, goals), margin), extra_(goals.size()),
        known_(static_cast<std::size_t>(lat.size()), 0), clear_(static_cast<std::size_t>(lat.size()), 0) {
    for (const Block& b : motion.still) {
      if (!isGoal(goals, b.name)) continue;
      for (std::size_t s = 0; s < goals.size(); ++s) {
        if (goals[s].target != b.name) extra_[s].push_back(inflate(b.rect, margin));
      }
    }
  }

  // Is the stroke from a to b, the move-th of the stroke set, clear in stage s?
  bool clear(std::size_t s, Pt a, Pt b, std::size_t move) {
    const auto i = static_cast<std::size_t>(lat_.index(a));
    const std::uint64_t bit = std::uint64_t{1} << move;
    if (!(known_[i] & bit)) {
      known_[i] |= bit;
      if (common_.strokeClear(a, b)) clear_[i] |= bit;
    }
    if (!(clear_[i] & bit)) return false;
    for (const rt::Rect& g : extra_[s]) {
      if (strokeTouches(a, b, g)) return false;
    }
    return true;
  }

 private:
  static bool isGoal(std::span<const Goal> goals, const std::string& name) {
    return std::any_of(goals.begin(), goals.end(), [&](const Goal& g) { return g.target == name; });
  }
  static std::vector<rt::Rect> commonRects(const Motion& motion, std::span<const Goal> goals) {
    std::vector<rt::Rect> out;
    for (const Block& b : motion.still) {
      if (!isGoal(goals, b.name)) out.push_back(b.rect);
    }
    return out;
  }

  const Lattice& lat_;
  Obstacles common_;
  std::vector<std::vector<rt::Rect>> extra_;  // per stage, grown
  std::vector<std::uint64_t> known_;          // per point: which strokes have been tested
  std::vector<std::uint64_t> clear_;          // per point: which of those are clear
};

// Where each goal lies and how far it is: the lattice points whose topmost control is the
// goal (moving blocks aside) and that keep the margin from still blocks, and the lattice
// distance to them and on through the later goals.
class GoalMap {
 public:
  GoalMap(const Motion& motion, const Lattice& lat, std::span<const Goal> goals,
          const std::vector<Obstacles>& still)
      : motion_(motion), lat_(lat), target_(goals.size(), -1), field_(goals.size()), tail_(goals.size() + 1, 0.f) {
    const std::size_t stages = goals.size();
    std::vector<std::vector<int>> region(stages);
    for (std::size_t s = 0; s < stages; ++s) {
      for (std::size_t n = 0; n < motion.hitNames.size(); ++n) {
        if (motion.hitNames[n] == goals[s].target) target_[s] = static_cast<std::int16_t>(n);
      }
      if (target_[s] < 0) return;
      for (int i = 0; i < lat.size(); ++i) {
        if (motion.hit[static_cast<std::size_t>(i)] == target_[s] && !still[s].blocked(i)) region[s].push_back(i);
      }
      if (region[s].empty()) return;
      field_[s] = distanceField(still[s], region[s]);
    }
    for (std::size_t s = stages - 1; s-- > 0;) {
      float best = kUnreachable;
      for (int i : region[s]) best = std::min(best, field_[s + 1][static_cast<std::size_t>(i)]);
      tail_[s] = tail_[s + 1] + best;
    }
    reachable_ = true;
  }

  // Every goal has a place to land on.
  bool reachable() const { return reachable_; }
  // Does a report at p land on the goal of stage s?
  bool hits(Pt p, std::size_t s) const { return motion_.hit[static_cast<std::size_t>(lat_.index(p))] == target_[s]; }
  // The ticks still to go at the longest stroke per tick, at least; -1 if the goals
  // cannot be reached from p.
  double ticksToGo(Pt p, std::size_t s) const {
    const float d = field_[s][static_cast<std::size_t>(lat_.index(p))];
    if (d == kUnreachable || tail_[s] == kUnreachable) return -1;
    return (d + tail_[s]) / (kMaxStroke * 1.1);
  }

 private:
  const Motion& motion_;
  const Lattice& lat_;
  std::vector<std::int16_t> target_;       // per stage: index into motion.hitNames
  std::vector<std::vector<float>> field_;  // per stage: distance to its goal
  std::vector<float> tail_;                // per stage: the distance from its goal through the later ones
  bool reachable_ = false;
};

// The time-space search of searchMotion: a best-first search over states (point, goals
// done, stretch of clear ticks), the earliest arrival in each state counting.
class MotionSearch {
 public:
  MotionSearch(const Motion& motion, const Lattice& lat, std::span<const Goal> goals, const SearchParams& params)
      : motion_(motion), lat_(lat), goals_(goals), params_(params),
        horizon_(std::min(params.horizon, motion.ticks() - 3)), still_(stillPerStage()),
        strokes_(motion, lat, goals, params.staticMargin), grown_(grownFrames()), busy_(lat, grown_),
        goalMap_(motion, lat, goals, still_), moves_(strokeSet()) {}

  SearchOutcome run(Pt start, int k0) {
    if (!goalMap_.reachable()) return out_;
    if (!lat_.inside(start) || !restClear(lat_.index(start), k0 - 1, k0)) return out_;
    push(start, k0, 0, -1);
    while (!open_.empty()) {
      const int n = open_.top().second;
      open_.pop();
      if (expand(n)) break;
    }
    return out_;
  }

 private:
  // A state: the cursor rests on a point from tick `k` on (within one stretch of ticks in
  // which the point stays clear), with `stage` goals done.
  struct Node {
    Pt p;
    int k;
    int stage;
    int parent;
  };
  using Item = std::pair<double, int>;  // estimated ticks to the last goal, node index

  // Still blocks per stage: a goal's own block is open only while it is the goal (the black
  // block is deadly until the second P mark has turned it, which comes earlier in the chain).
  std::vector<Obstacles> stillPerStage() const {
    std::vector<Obstacles> out;
    for (const Goal& goal : goals_) {
      std::vector<rt::Rect> rects;
      for (const Block& b : motion_.still) {
        if (b.name != goal.target) rects.push_back(b.rect);
      }
      out.emplace_back(lat_, rects, params_.staticMargin);
    }
    return out;
  }

  // Moving blocks, grown by the margin, per frame.
  std::vector<std::vector<rt::Rect>> grownFrames() const {
    std::vector<std::vector<rt::Rect>> out;
    for (const auto& frame : motion_.frames) {
      std::vector<rt::Rect> g;
      for (const rt::Rect& r : frame) g.push_back(inflate(r, params_.movingMargin));
      out.push_back(std::move(g));
    }
    return out;
  }

  const Goal& goal(int s) const { return goals_[static_cast<std::size_t>(s)]; }
  int stages() const { return static_cast<int>(goals_.size()); }
  std::int64_t tickTime(int k) const { return motion_.t0 + std::int64_t{k} * kTick; }
  std::int64_t reportTime(int k) const { return tickTime(k) + kTick / 2; }

  // A stroke made at the report that sees frame k must miss the blocks of that frame and of
  // the one before (the real window may be a tick late).
  bool strokeClearAt(Pt a, Pt b, int k) const {
    for (int j = std::max(k - 1, 0); j <= std::min(k, motion_.ticks()); ++j) {
      for (const rt::Rect& g : grown_[static_cast<std::size_t>(j)]) {
        if (strokeTouches(a, b, g)) return false;
      }
    }
    return true;
  }
  // The cursor may rest on point i from the report that saw frame `from` through frame `to`:
  // clear in all of them, and in one more frame either side for the real window's timing.
  bool restClear(int i, int from, int to) const { return !busy_.anyIn(i, from - 1, to + 1); }
  // A node at tick k means: landed by the report that saw frame k - 1, rested through
  // frame k, and the next report sees frame k. The stretch of such ticks around k:
  int stretchStart(int i, int k) const { return std::max(busy_.prevBusy(i, k + 1) + 3, 0); }
  int stretchEnd(int i, int k) const { return busy_.nextBusy(i, k + 2) - 2; }

  static std::uint64_t key(int i, int s, int stretch) {
    return (std::uint64_t(s) << 56) | (std::uint64_t(stretch) << 32) | std::uint64_t(i);
  }

  void push(Pt p, int k, int s, int parent) {
    const int i = lat_.index(p);
    auto [it, fresh] = best_.try_emplace(key(i, s, stretchStart(i, k)), k);
    if (!fresh) {
      if (it->second <= k) return;
      it->second = k;
    }
    const double togo = goalMap_.ticksToGo(p, static_cast<std::size_t>(s));
    if (togo < 0) return;
    nodes_.push_back({p, k, s, parent});
    open_.push({k + params_.greed * togo, static_cast<int>(nodes_.size()) - 1});
  }

  // The way found: every node from the start to `last`, then the goal's report at `at`.
  void finish(int last, Pt at, std::int64_t t, const Goal& g) {
    std::vector<int> chain;
    for (int n = last; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    for (std::size_t c = 1; c < chain.size(); ++c) {
      const Node& to = nodes_[static_cast<std::size_t>(chain[c])];
      const Node& from = nodes_[static_cast<std::size_t>(chain[c - 1])];
      Report r{to.p, reportTime(to.k - 1)};
      if (to.stage != from.stage) r.target = goal(from.stage).target;
      out_.reports.push_back(r);
    }
    out_.reports.push_back({at, t, g.click, g.target});
    out_.found = true;
  }

  // Looks at every stroke out of node n; true once the last goal is reached.
  bool expand(int n) {
    const Node cur = nodes_[static_cast<std::size_t>(n)];
    const int ip = lat_.index(cur.p);
    if (best_[key(ip, cur.stage, stretchStart(ip, cur.k))] < cur.k) return false;  // reached earlier since
    ++out_.expanded;
    const Goal& g = goal(cur.stage);
    const Obstacles& obs = still_[static_cast<std::size_t>(cur.stage)];
    // The cursor may wait here through this stretch, and leave by the report of any tick in it.
    const int until = std::min(stretchEnd(ip, cur.k), horizon_);
    for (std::size_t m = 0; m < moves_.size(); ++m) {
      const Pt q{cur.p.x + moves_[m].x, cur.p.y + moves_[m].y};
      if (!lat_.inside(q) || obs.blocked(q)) continue;
      const bool onGoal = goalMap_.hits(q, static_cast<std::size_t>(cur.stage));
      if (!strokes_.clear(static_cast<std::size_t>(cur.stage), cur.p, q, m)) continue;
      if (onGoal && g.trigger) {
        if (landTrigger(n, cur, q, until, g)) return true;
      } else if (onGoal && g.click) {
        if (landClick(n, cur, q, until, g)) return true;
      } else if (step(n, cur, q, until, onGoal ? cur.stage + 1 : cur.stage, g)) {
        return true;
      }
    }
    return false;
  }

  // A trigger report comes at the instant of a tick: it sees frame k + 1 and the cursor
  // stays on that frame's blocks' side of the grid from then on.
  bool landTrigger(int n, const Node& cur, Pt q, int until, const Goal& g) {
    const int iq = lat_.index(q);
    for (int k = cur.k; k + 1 <= until; ++k) {
      if (restClear(iq, k + 1, k + 1) && strokeClearAt(cur.p, q, k + 1)) {
        finish(n, q, tickTime(k + 1), g);
        return true;
      }
    }
    return false;
  }

  // The winning click, at an instant the clock allows.
  bool landClick(int n, const Node& cur, Pt q, int until, const Goal& g) {
    const int iq = lat_.index(q);
    for (int k = cur.k; k <= until; ++k) {
      const std::int64_t t = reportTime(k);
      if (params_.clickAllowed && !params_.clickAllowed(t)) continue;
      if (restClear(iq, k, k) && strokeClearAt(cur.p, q, k)) {
        finish(n, q, t, g);
        return true;
      }
    }
    return false;
  }

  // A plain report to q: the earliest report of each stretch of q that this point can reach.
  bool step(int n, const Node& cur, Pt q, int until, int next, const Goal& g) {
    const int iq = lat_.index(q);
    for (int k = cur.k; k <= until;) {
      if (busy_.anyIn(iq, k - 1, k + 2) || !strokeClearAt(cur.p, q, k)) {
        ++k;
        continue;
      }
      if (next == stages()) {
        finish(n, q, reportTime(k), g);
        return true;
      }
      push(q, k + 1, next, n);
      k = stretchEnd(iq, k + 1) + 1;  // later reports into the same stretch arrive later
    }
    return false;
  }

  const Motion& motion_;
  const Lattice& lat_;
  std::span<const Goal> goals_;
  const SearchParams& params_;
  const int horizon_;
  const std::vector<Obstacles> still_;  // per stage
  StillStrokes strokes_;
  const std::vector<std::vector<rt::Rect>> grown_;
  const Busy busy_;
  const GoalMap goalMap_;
  const std::vector<Pt> moves_;

  std::vector<Node> nodes_;
  std::unordered_map<std::uint64_t, int> best_;  // the earliest tick each (point, stage, stretch) was reached at
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open_;
  SearchOutcome out_;
};

}  // namespace

SearchOutcome searchMotion(const Motion& motion, const Lattice& lat, Pt start, int k0, std::span<const Goal> goals,
                           const SearchParams& params) {
  return MotionSearch(motion, lat, goals, params).run(start, k0);
}

}  // namespace sorori::planner
