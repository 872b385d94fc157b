#include "runtime/web/pixel_grid.h"

#include <cmath>

namespace rt::web {

bool PixelGrid::wholeRatio() const { return ratio_ == std::floor(ratio_); }

int PixelGrid::twipsAt(int i) const {
  // The centre of device pixel i lies (i + 1/2) / ratio design pixels from the edge.
  return static_cast<int>(std::floor((2.0 * i + 1.0) * kTwipsPerPixel / (2.0 * ratio_)));
}

int PixelGrid::devicePixelAt(double css) const { return static_cast<int>(std::floor(css * ratio_)); }

int PixelGrid::edge(int twips) const {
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

}  // namespace rt::web
