/*
 * Finds ways for the cursor around rectangles, on a grid of points 15 twips apart. Obstacles holds
 * the grown rectangles and a blocked flag for each point; distanceField spreads path lengths out
 * from the sources, descend walks from a start down to a source, and strokes joins those short
 * steps into longer straight moves. descend must get the obstacles its field was made with, since
 * it tries the same steps again.
 */
#include "tools/planner/lattice.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace sorori::planner {

// Keeps a pointer to the lattice, which must outlive this object.
Obstacles::Obstacles(const Lattice& lattice, const std::vector<rt::Rect>& rects, int margin)
    : lattice_(&lattice), bits_(static_cast<std::size_t>(lattice.size()), 0) {
  grown_.reserve(rects.size());
  for (const rt::Rect& r : rects) {
    const rt::Rect g = inflate(r, margin);
    grown_.push_back(g);
    // Lattice points inside the grown rectangle, edges included.
    const int c0 = std::max(0, (g.left + kPixel - 1) / kPixel);
    // The left edge rounds up and the right edge down: a grown rectangle from 85 to 165 twips
    // blocks columns 6 (90) to 11 (165).
    const int c1 = std::min(lattice.cols() - 1, g.right() / kPixel);
    const int r0 = std::max(0, (g.top + kPixel - 1) / kPixel);
    const int r1 = std::min(lattice.rows() - 1, g.bottom() / kPixel);
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) bits_[static_cast<std::size_t>(row * lattice.cols() + col)] = 1;
    }
  }
}

bool Obstacles::strokeClear(Pt a, Pt b) const {
  const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  for (const rt::Rect& g : grown_) {
    // A cheap test of bounding boxes first; boxes that merely touch go on to the exact test, where
    // an edge counts as a hit.
    if (g.left > x1 || g.right() < x0 || g.top > y1 || g.bottom() < y0) continue;
    if (strokeTouches(a, b, g)) return false;
  }
  return true;
}

namespace {

struct Step {
  int dc, dr;
  float length;
};
constexpr float kDiagonal = 21.2132034f;  // 15 * sqrt(2)
constexpr Step kSteps[8] = {{1, 0, 15}, {-1, 0, 15}, {0, 1, 15}, {0, -1, 15},
                            {1, 1, kDiagonal}, {1, -1, kDiagonal}, {-1, 1, kDiagonal}, {-1, -1, kDiagonal}};

// The neighbour of lattice point i one step away, or -1 if it is blocked or the step
// would cut the corner of a blocked point.
int neighbour(const Obstacles& obs, int i, const Step& s) {
  const Lattice& lat = obs.lattice();
  const int c = i % lat.cols() + s.dc, r = i / lat.cols() + s.dr;
  // Columns are checked before the index is formed, or a step right from the last column would
  // land on the next row.
  if (c < 0 || r < 0 || c >= lat.cols() || r >= lat.rows()) return -1;
  const int j = r * lat.cols() + c;
  if (obs.blocked(j)) return -1;
  if (s.dc != 0 && s.dr != 0) {
    if (obs.blocked(i + s.dc) || obs.blocked(i + s.dr * lat.cols())) return -1;
  }
  return j;
}

}  // namespace

std::vector<float> distanceField(const Obstacles& obs, const std::vector<int>& sources) {
  const Lattice& lat = obs.lattice();
  std::vector<float> d(static_cast<std::size_t>(lat.size()), kUnreachable);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  for (int s : sources) {
    if (obs.blocked(s)) continue;
    d[static_cast<std::size_t>(s)] = 0;
    open.push({0.f, s});
  }
  while (!open.empty()) {
    const auto [di, i] = open.top();
    open.pop();
    // A point is queued again whenever a shorter way to it is found; its older, longer entries are
    // dropped here.
    if (di > d[static_cast<std::size_t>(i)]) continue;
    for (const Step& s : kSteps) {
      const int j = neighbour(obs, i, s);
      if (j < 0) continue;
      const float dj = di + s.length;
      if (dj < d[static_cast<std::size_t>(j)]) {
        d[static_cast<std::size_t>(j)] = dj;
        open.push({dj, j});
      }
    }
  }
  return d;
}

std::vector<Pt> descend(const Obstacles& obs, const std::vector<float>& field, Pt from) {
  const Lattice& lat = obs.lattice();
  int i = lat.index(from);
  if (field[static_cast<std::size_t>(i)] == kUnreachable) return {};
  std::vector<Pt> path{from};
  while (field[static_cast<std::size_t>(i)] > 0) {
    int best = -1;
    float bestValue = field[static_cast<std::size_t>(i)];
    for (const Step& s : kSteps) {
      const int j = neighbour(obs, i, s);
      if (j < 0) continue;
      const float v = field[static_cast<std::size_t>(j)] + s.length;
      // The strict drop in distance guarantees an end. The 0.01 absorbs float rounding and lets
      // later steps win ties, so diagonals go before straight steps of equal total length.
      if (field[static_cast<std::size_t>(j)] < field[static_cast<std::size_t>(i)] && v <= bestValue + 0.01f) {
        bestValue = v;
        best = j;
      }
    }
    if (best < 0) return {};
    i = best;
    path.push_back(lat.point(i));
  }
  return path;
}

// Greedy: from each point, takes the furthest path point one clear stroke can reach. The start is
// left out of the result, which is empty when no stroke fits or the path has fewer than two
// points.
std::vector<Pt> strokes(const Obstacles& obs, const std::vector<Pt>& path,
                        const std::function<bool(Pt)>& landingAllowed) {
  std::vector<Pt> out;
  std::size_t i = 0;
  while (i + 1 < path.size()) {
    // Zero can mean "none found" because j is at least 1.
    std::size_t best = 0;
    for (std::size_t j = i + 1; j < path.size(); ++j) {
      if (distance(path[i], path[j]) > kMaxStroke) {
        // The path winds: points further on may come back within reach, but a stroke to
        // them would cut across what the path went around.
        break;
      }
      const bool last = j + 1 == path.size();
      // A refused point does not stop the search, as a later one may still do. On a straight row
      // the furthest is 16 points on (240 twips). The path's end needs no landing permission.
      if (obs.strokeClear(path[i], path[j]) && (last || landingAllowed(path[j]))) best = j;
    }
    if (best == 0) return {};
    out.push_back(path[best]);
    i = best;
  }
  return out;
}

}  // namespace sorori::planner
