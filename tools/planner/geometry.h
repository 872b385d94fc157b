#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/geometry.h"

namespace sorori::planner {

// The cursor lands on whole pixels: a point in twips whose coordinates are multiples of 15.
constexpr int kPixel = rt::kTwipsPerPixel;
// The longest stroke between two mouse reports a steady hand makes, in twips.
constexpr int kMaxStroke = 240;

struct Pt {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Pt&, const Pt&) = default;
};

inline double distance(Pt a, Pt b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

constexpr rt::Rect inflate(const rt::Rect& r, int m) { return {r.left - m, r.top - m, r.width + 2 * m, r.height + 2 * m}; }

// Does the straight stroke from a to b touch the closed rectangle r (edges included)?
inline bool strokeTouches(Pt a, Pt b, const rt::Rect& r) {
  if (r.empty()) return false;
  const double x0 = a.x, y0 = a.y, dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left, r.right() - x0, y0 - r.top, r.bottom() - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
  }
  return true;
}

// How far the point is from the rectangle, measured as the larger of the two axis gaps
// (0 inside): the margin a rectangle inflated on all sides would have to grow by to reach it.
inline double clearance(double x, double y, const rt::Rect& r) {
  const double gx = std::max({r.left - x, x - r.right(), 0.0});
  const double gy = std::max({r.top - y, y - r.bottom(), 0.0});
  return std::max(gx, gy);
}

// The smallest clearance of any point of the stroke from a to b (the function along the
// stroke is convex, so a ternary search finds its minimum).
inline double strokeClearance(Pt a, Pt b, const rt::Rect& r) {
  auto at = [&](double t) { return clearance(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), r); };
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (at(m1) <= at(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return std::min({at(0), at(1), at((lo + hi) / 2)});
}

}  // namespace sorori::planner
