#pragma once

#include <algorithm>

#include "runtime/geometry.h"

namespace rt::web {

// A rectangle of device pixels: the canvas's own pixels, origin top left, half open.
struct DeviceRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }
  constexpr bool intersects(const DeviceRect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  constexpr DeviceRect intersected(const DeviceRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  // The smallest rectangle holding both; an empty one holds nothing.
  constexpr DeviceRect united(const DeviceRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(right(), o.right()) - x0, std::max(bottom(), o.bottom()) - y0};
  }
  constexpr long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
  friend constexpr bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// The page's one rule between its device pixels and the runtime's twips, at `ratio`
// device pixels per CSS pixel (a CSS pixel is one pixel of the form's design).
//
// Each device pixel stands for the twip point under its centre. A pointer on a device
// pixel reports that point, and drawing gives a device pixel to a control exactly when
// that point lies inside the control: what is drawn as a block is a touch, what is drawn
// as path is not, at any ratio. At ratio 1 the pixel (x, y) stands for (15x + 7, 15y + 7),
// and a control covers the same pixels as with every twip edge rounded to the nearest
// pixel, as the window host draws.
class PixelGrid {
 public:
  explicit PixelGrid(double ratio = 1.0) : ratio_(ratio > 0 ? ratio : 1.0) {}

  double ratio() const { return ratio_; }
  // Whether a design pixel is a whole number of device pixels.
  bool wholeRatio() const;

  // The twip coordinate that device pixel `i` stands for.
  int twipsAt(int i) const;
  // The device pixel under a pointer `css` CSS pixels from the canvas's edge.
  int devicePixelAt(double css) const;
  // The twip coordinate a pointer `css` CSS pixels from the canvas's edge reports.
  int twipsAtCss(double css) const { return twipsAt(devicePixelAt(css)); }

  // The first device pixel that stands for a twip at or after `twips`: where an edge of
  // a rectangle at `twips` falls.
  int edge(int twips) const;
  // The device pixels that stand for points inside `twips`.
  DeviceRect rect(const Rect& twips) const;
  // Device pixels that surely hold everything drawn for `twips` (a margin of one pixel).
  DeviceRect damage(const Rect& twips) const;
  // Thickness in device pixels of a line one design pixel wide (bevels, borders): the
  // same on every control, so frames look alike wherever they stand.
  int line() const;
  // Device pixels per design pixel for text and pictures.
  double scale() const { return ratio_; }

 private:
  double ratio_;
};

}  // namespace rt::web
