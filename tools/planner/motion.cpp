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

// A state of the search: the cursor rests on a point from tick `k` on (within one stretch of
// ticks in which the point stays clear), with `stage` goals done.
struct Node {
  Pt p;
  int k;
  int stage;
  int parent;
};

}  // namespace

SearchOutcome searchMotion(const Motion& motion, const Lattice& lat, Pt start, int k0, std::span<const Goal> goals,
                           const SearchParams& params) {
  SearchOutcome out;
  const int stages = static_cast<int>(goals.size());
  const int horizon = std::min(params.horizon, motion.ticks() - 3);
  auto goalAt = [&](int s) -> const Goal& { return goals[static_cast<std::size_t>(s)]; };

  // Still blocks per stage: a goal's own block is open only while it is the goal (the black
  // block is deadly until the second P mark has turned it, which comes earlier in the chain).
  std::vector<Obstacles> still;
  for (int s = 0; s < stages; ++s) {
    std::vector<rt::Rect> rects;
    for (const Block& b : motion.still) {
      if (b.name != goalAt(s).target) rects.push_back(b.rect);
    }
    still.emplace_back(lat, rects, params.staticMargin);
  }
  // Strokes are tested against the still blocks once per lattice point and direction (the
  // goals' own blocks, open in some stages only, are tested apart).
  std::vector<rt::Rect> commonRects;
  std::vector<std::vector<rt::Rect>> extra(static_cast<std::size_t>(stages));
  for (const Block& b : motion.still) {
    const bool isGoal = std::any_of(goals.begin(), goals.end(), [&](const Goal& g) { return g.target == b.name; });
    if (!isGoal) {
      commonRects.push_back(b.rect);
      continue;
    }
    for (int s = 0; s < stages; ++s) {
      if (goalAt(s).target != b.name) extra[static_cast<std::size_t>(s)].push_back(inflate(b.rect, params.staticMargin));
    }
  }
  const Obstacles common(lat, commonRects, params.staticMargin);
  std::vector<std::uint64_t> known(static_cast<std::size_t>(lat.size()), 0);
  std::vector<std::uint64_t> clearBits(static_cast<std::size_t>(lat.size()), 0);
  auto stillStrokeClear = [&](int s, Pt a, Pt b, std::size_t move) {
    const auto i = static_cast<std::size_t>(lat.index(a));
    const std::uint64_t bit = std::uint64_t{1} << move;
    if (!(known[i] & bit)) {
      known[i] |= bit;
      if (common.strokeClear(a, b)) clearBits[i] |= bit;
    }
    if (!(clearBits[i] & bit)) return false;
    for (const rt::Rect& g : extra[static_cast<std::size_t>(s)]) {
      if (strokeTouches(a, b, g)) return false;
    }
    return true;
  };

  // Moving blocks, grown by the margin, per frame.
  std::vector<std::vector<rt::Rect>> grown;
  for (const auto& frame : motion.frames) {
    std::vector<rt::Rect> g;
    for (const rt::Rect& r : frame) g.push_back(inflate(r, params.movingMargin));
    grown.push_back(std::move(g));
  }
  const Busy busy(lat, grown);
  // A stroke made at the report that sees frame k must miss the blocks of that frame and of
  // the one before (the real window may be a tick late).
  auto strokeClearAt = [&](Pt a, Pt b, int k) {
    for (int j = std::max(k - 1, 0); j <= std::min(k, motion.ticks()); ++j) {
      for (const rt::Rect& g : grown[static_cast<std::size_t>(j)]) {
        if (strokeTouches(a, b, g)) return false;
      }
    }
    return true;
  };
  // The cursor may rest on point i from the report that saw frame `from` through frame `to`:
  // clear in all of them, and in one more frame either side for the real window's timing.
  auto restClear = [&](int i, int from, int to) { return !busy.anyIn(i, from - 1, to + 1); };
  // A node at tick k means: landed by the report that saw frame k - 1, rested through
  // frame k, and the next report sees frame k. The stretch of such ticks around k:
  auto stretchStart = [&](int i, int k) { return std::max(busy.prevBusy(i, k + 1) + 3, 0); };
  auto stretchEnd = [&](int i, int k) { return busy.nextBusy(i, k + 2) - 2; };

  // Where each goal is: lattice points whose topmost control is the goal (moving blocks
  // aside) and that keep the margin from still blocks.
  std::vector<std::int16_t> targetId(static_cast<std::size_t>(stages), -1);
  for (int s = 0; s < stages; ++s) {
    for (std::size_t n = 0; n < motion.hitNames.size(); ++n) {
      if (motion.hitNames[n] == goalAt(s).target) targetId[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(n);
    }
  }
  auto hits = [&](Pt p, int s) {
    return motion.hit[static_cast<std::size_t>(lat.index(p))] == targetId[static_cast<std::size_t>(s)];
  };
  // Heuristic: lattice distance to the goal, then on through the later goals, at the
  // longest stroke per tick.
  std::vector<std::vector<float>> field(static_cast<std::size_t>(stages));
  std::vector<float> tail(static_cast<std::size_t>(stages) + 1, 0.f);
  std::vector<std::vector<int>> region(static_cast<std::size_t>(stages));
  for (int s = 0; s < stages; ++s) {
    if (targetId[static_cast<std::size_t>(s)] < 0) return out;
    for (int i = 0; i < lat.size(); ++i) {
      if (motion.hit[static_cast<std::size_t>(i)] == targetId[static_cast<std::size_t>(s)] &&
          !still[static_cast<std::size_t>(s)].blocked(i)) {
        region[static_cast<std::size_t>(s)].push_back(i);
      }
    }
    if (region[static_cast<std::size_t>(s)].empty()) return out;
    field[static_cast<std::size_t>(s)] = distanceField(still[static_cast<std::size_t>(s)], region[static_cast<std::size_t>(s)]);
  }
  for (int s = stages - 2; s >= 0; --s) {
    float best = kUnreachable;
    for (int i : region[static_cast<std::size_t>(s)]) {
      best = std::min(best, field[static_cast<std::size_t>(s) + 1][static_cast<std::size_t>(i)]);
    }
    tail[static_cast<std::size_t>(s)] = tail[static_cast<std::size_t>(s) + 1] + best;
  }
  auto h = [&](Pt p, int s) -> double {
    const float d = field[static_cast<std::size_t>(s)][static_cast<std::size_t>(lat.index(p))];
    if (d == kUnreachable || tail[static_cast<std::size_t>(s)] == kUnreachable) return -1;
    return (d + tail[static_cast<std::size_t>(s)]) / (kMaxStroke * 1.1);
  };

  const std::vector<Pt> moves = strokeSet();
  std::vector<Node> nodes;
  // The earliest tick each (point, stage, stretch) has been reached at.
  std::unordered_map<std::uint64_t, int> best;
  auto key = [&](int i, int s, int stretch) {
    return (std::uint64_t(s) << 56) | (std::uint64_t(stretch) << 32) | std::uint64_t(i);
  };
  using Item = std::pair<double, int>;  // f, node index
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  auto push = [&](Pt p, int k, int s, int parent) {
    const int i = lat.index(p);
    auto [it, fresh] = best.try_emplace(key(i, s, stretchStart(i, k)), k);
    if (!fresh) {
      if (it->second <= k) return;
      it->second = k;
    }
    const double hv = h(p, s);
    if (hv < 0) return;
    nodes.push_back({p, k, s, parent});
    open.push({k + params.greed * hv, static_cast<int>(nodes.size()) - 1});
  };
  auto finish = [&](int last, Pt at, std::int64_t t, const Goal& g) {
    std::vector<int> chain;
    for (int n = last; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    for (std::size_t c = 1; c < chain.size(); ++c) {
      const Node& to = nodes[static_cast<std::size_t>(chain[c])];
      const Node& from = nodes[static_cast<std::size_t>(chain[c - 1])];
      Report r{to.p, motion.t0 + std::int64_t{to.k - 1} * kTick + kTick / 2, false, {}};
      if (to.stage != from.stage) r.note = "on " + goalAt(from.stage).target;
      out.reports.push_back(r);
    }
    out.reports.push_back({at, t, g.click, (g.click ? "click " : "on ") + g.target});
    out.found = true;
  };

  {
    const int i0 = lat.index(start);
    if (!lat.inside(start) || !restClear(i0, k0 - 1, k0)) return out;
  }
  push(start, k0, 0, -1);
  while (!open.empty()) {
    const int n = open.top().second;
    open.pop();
    const Node cur = nodes[static_cast<std::size_t>(n)];
    const int ip = lat.index(cur.p);
    if (best[key(ip, cur.stage, stretchStart(ip, cur.k))] < cur.k) continue;  // reached earlier since
    ++out.expanded;
    const Goal& goal = goalAt(cur.stage);
    const Obstacles& obs = still[static_cast<std::size_t>(cur.stage)];
    // The cursor may wait here through this stretch, and leave by the report of any tick in it.
    const int until = std::min(stretchEnd(ip, cur.k), horizon);
    for (std::size_t m = 0; m < moves.size(); ++m) {
      const Pt q{cur.p.x + moves[m].x, cur.p.y + moves[m].y};
      if (!lat.inside(q) || obs.blocked(q)) continue;
      const int iq = lat.index(q);
      const bool onGoal = hits(q, cur.stage);
      if (!stillStrokeClear(cur.stage, cur.p, q, m)) continue;
      if (onGoal && goal.trigger) {
        // A trigger report comes at the instant of a tick: it sees frame k + 1 and the cursor
        // stays on that frame's blocks' side of the grid from then on.
        for (int k = cur.k; k + 1 <= until; ++k) {
          if (restClear(iq, k + 1, k + 1) && strokeClearAt(cur.p, q, k + 1)) {
            finish(n, q, motion.t0 + std::int64_t{k + 1} * kTick, goal);
            return out;
          }
        }
        continue;
      }
      if (onGoal && goal.click) {
        for (int k = cur.k; k <= until; ++k) {
          const std::int64_t t = motion.t0 + std::int64_t{k} * kTick + kTick / 2;
          if (params.clickAllowed && !params.clickAllowed(t)) continue;
          if (restClear(iq, k, k) && strokeClearAt(cur.p, q, k)) {
            finish(n, q, t, goal);
            return out;
          }
        }
        continue;
      }
      const int next = onGoal ? cur.stage + 1 : cur.stage;
      // The earliest report of each stretch of q that this point can reach.
      for (int k = cur.k; k <= until;) {
        if (busy.anyIn(iq, k - 1, k + 2)) {
          ++k;
          continue;
        }
        if (!strokeClearAt(cur.p, q, k)) {
          ++k;
          continue;
        }
        if (next == stages) {
          finish(n, q, motion.t0 + std::int64_t{k} * kTick + kTick / 2, goal);
          return out;
        }
        push(q, k + 1, next, n);
        k = stretchEnd(iq, k + 1) + 1;  // later reports into the same stretch arrive later
      }
    }
  }
  return out;
}

}  // namespace sorori::planner
