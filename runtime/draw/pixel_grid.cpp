#include "runtime/draw/pixel_grid.h"

#include <cmath>

namespace rt::draw {

namespace {

// Ratios and positions are binary fractions in practice (1.25, 1.5, 2, 3, and the
// window system's 1/256 steps); the tolerance absorbs the rest.
constexpr double kTolerance = 1e-9;

int floorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// Nearest pixel, halves rounded up, the same way for negative positions.
int toPixel(int twips) { return floorDiv(2 * twips + kTwipsPerPixel, 2 * kTwipsPerPixel); }

}  // namespace

int logicalOfPhysical(int p, double ratio) { return static_cast<int>(std::floor(p / ratio + 0.5 + kTolerance)); }

int physicalEdge(int x, double ratio) { return static_cast<int>(std::ceil((x - 0.5) * ratio - kTolerance)); }

int logicalOfPosition(double pos, double ratio) {
  const double whole = std::round(pos);
  if (std::abs(pos - whole) < kTolerance) return static_cast<int>(whole);
  return logicalOfPhysical(static_cast<int>(std::floor(pos * ratio + kTolerance)), ratio);
}

DeviceRect designRect(const Rect& t) {
  const int x0 = toPixel(t.left), x1 = toPixel(t.right());
  const int y0 = toPixel(t.top), y1 = toPixel(t.bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

DeviceRect designDamage(const Rect& t) {
  const int x0 = floorDiv(t.left, kTwipsPerPixel) - 1, x1 = ceilDiv(t.right(), kTwipsPerPixel) + 1;
  const int y0 = floorDiv(t.top, kTwipsPerPixel) - 1, y1 = ceilDiv(t.bottom(), kTwipsPerPixel) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

bool PixelGrid::wholeRatio() const { return ratio_ == std::floor(ratio_); }

int PixelGrid::twipsAt(int i) const {
  if (points_ == PixelPoints::DesignPixels) {
    return twipOfDesignPixel(logicalOfPhysical(i, ratio_));
  }
  // The centre of device pixel i lies (i + 1/2) / ratio design pixels from the edge.
  return static_cast<int>(std::floor((2.0 * i + 1.0) * kTwipsPerPixel / (2.0 * ratio_)));
}

int PixelGrid::devicePixelAt(double css) const { return static_cast<int>(std::floor(css * ratio_)); }

int PixelGrid::edge(int twips) const {
  // At ratio 1 both kinds of points are 15i + 7, and the edge is the nearest pixel.
  if (ratio_ == 1.0) return toPixel(twips);
  if (points_ == PixelPoints::DesignPixels) return physicalEdge(toPixel(twips), ratio_);
  // Start from the exact answer of the real-number rule, then settle it against twipsAt
  // itself, so that drawing and hit-testing can never disagree by a rounding.
  int i = static_cast<int>(std::ceil(twips * ratio_ / kTwipsPerPixel - 0.5));
  while (twipsAt(i - 1) >= twips) --i;
  while (twipsAt(i) < twips) ++i;
  return i;
}

DeviceRect PixelGrid::rect(const Rect& t) const {
  const int x0 = edge(t.left), x1 = edge(t.right());
  const int y0 = edge(t.top), y1 = edge(t.bottom());
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

DeviceRect PixelGrid::damage(const Rect& t) const {
  const DeviceRect r = rect(t);
  const int m = line();
  return {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
}

int PixelGrid::line() const { return std::max(1, static_cast<int>(std::lround(ratio_))); }

// At ratio 1 a design pixel is one device pixel whatever the points, and lines and insets
// are whole pixels: the rule for pixel centres gives them.
PixelGrid::Sides PixelGrid::lines(const DeviceRect& r) const {
  if (points_ == PixelPoints::DesignPixels && ratio_ != 1.0) {
    // Each line is its design pixel's own device pixels, one or more by where it falls.
    const int x0 = logicalOfPhysical(r.x, ratio_), x1 = logicalOfPhysical(r.right(), ratio_);
    const int y0 = logicalOfPhysical(r.y, ratio_), y1 = logicalOfPhysical(r.bottom(), ratio_);
    return {physicalEdge(x0 + 1, ratio_) - r.x, physicalEdge(y0 + 1, ratio_) - r.y,
            r.right() - physicalEdge(x1 - 1, ratio_), r.bottom() - physicalEdge(y1 - 1, ratio_)};
  }
  const int t = std::min({line(), r.w, r.h});
  return {t, t, t, t};
}

DeviceRect PixelGrid::inset(const DeviceRect& r, int n) const {
  if (points_ == PixelPoints::DesignPixels && ratio_ != 1.0) {
    const int x0 = physicalEdge(logicalOfPhysical(r.x, ratio_) + n, ratio_);
    const int x1 = physicalEdge(logicalOfPhysical(r.right(), ratio_) - n, ratio_);
    const int y0 = physicalEdge(logicalOfPhysical(r.y, ratio_) + n, ratio_);
    const int y1 = physicalEdge(logicalOfPhysical(r.bottom(), ratio_) - n, ratio_);
    return {x0, y0, x1 - x0, y1 - y0};
  }
  const int k = n * line();
  return {r.x + k, r.y + k, r.w - 2 * k, r.h - 2 * k};
}

}  // namespace rt::draw
