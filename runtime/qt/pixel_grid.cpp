#include "runtime/qt/pixel_grid.h"

#include <cmath>

namespace rt::qt {

namespace {
// Ratios and positions are binary fractions in practice (1.25, 1.5, 2, 3, and the
// window system's 1/256 steps); the tolerance absorbs the rest.
constexpr double kTolerance = 1e-9;
}  // namespace

int logicalOfPhysical(int p, double ratio) {
  return static_cast<int>(std::floor(p / ratio + 0.5 + kTolerance));
}

int physicalEdge(int x, double ratio) { return static_cast<int>(std::ceil((x - 0.5) * ratio - kTolerance)); }

int logicalOfPosition(double pos, double ratio) {
  const double whole = std::round(pos);
  if (std::abs(pos - whole) < kTolerance) return static_cast<int>(whole);
  return logicalOfPhysical(static_cast<int>(std::floor(pos * ratio + kTolerance)), ratio);
}

QRectF snapped(const QRect& r, double ratio) {
  if (ratio == 1.0) return QRectF(r);
  const double x0 = physicalEdge(r.left(), ratio), x1 = physicalEdge(r.left() + r.width(), ratio);
  const double y0 = physicalEdge(r.top(), ratio), y1 = physicalEdge(r.top() + r.height(), ratio);
  return {x0 / ratio, y0 / ratio, (x1 - x0) / ratio, (y1 - y0) / ratio};
}

}  // namespace rt::qt
