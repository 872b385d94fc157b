#pragma once

#include <algorithm>

#include "runtime/geometry.h"

namespace rt::draw {

// A rectangle of pixels, origin top left, half open: a canvas's own device pixels, or
// (where said) design pixels, 15 twips each.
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

// The twip point each device pixel stands for; the rest of the pixel rule follows from it.
enum class PixelPoints {
  // The twip under the pixel's centre: for a surface whose pointer reports fractions of
  // a design pixel (the page).
  Centres,
  // The middle twip of the design pixel the device pixel belongs to, device pixel p
  // belonging to design pixel round(p / ratio), halves rounded up: for a window system
  // that hands pointer positions over in whole design pixels (Qt's X11 plugin, rounding
  // from the physical ones).
  DesignPixels,
};

// The one rule between a surface's device pixels and the runtime's twips, at `ratio`
// device pixels per design pixel.
//
// Each device pixel stands for one twip point (see PixelPoints). A pointer on a device
// pixel reports that point, and drawing gives a device pixel to a control exactly when
// that point lies inside the control: what is drawn as a block is a touch, what is drawn
// as path is not, at any ratio. At ratio 1 both kinds of points agree: the pixel (x, y)
// stands for (15x + 7, 15y + 7), and a control covers the same pixels as with every twip
// edge rounded to the nearest pixel.
class PixelGrid {
 public:
  explicit PixelGrid(double ratio = 1.0, PixelPoints points = PixelPoints::Centres)
      : ratio_(ratio > 0 ? ratio : 1.0), points_(points) {}

  double ratio() const { return ratio_; }
  PixelPoints points() const { return points_; }
  // Whether a design pixel is a whole number of device pixels.
  bool wholeRatio() const;

  // The twip coordinate that device pixel `i` stands for.
  int twipsAt(int i) const;
  // The device pixel under a pointer `css` design pixels (CSS pixels) from the edge.
  int devicePixelAt(double css) const;
  // The twip coordinate a pointer `css` CSS pixels from the canvas's edge reports.
  int twipsAtCss(double css) const { return twipsAt(devicePixelAt(css)); }

  // The first device pixel that stands for a twip at or after `twips`: where an edge of
  // a rectangle at `twips` falls.
  int edge(int twips) const;
  // The device pixels that stand for points inside `twips`.
  DeviceRect rect(const Rect& twips) const;
  // Device pixels that surely hold everything drawn for `twips` (a margin of one line).
  DeviceRect damage(const Rect& twips) const;
  // Thickness in device pixels of a line one design pixel wide where the pixels of
  // every design pixel are alike (Centres): the same on every control, so frames look
  // alike wherever they stand.
  int line() const;
  // Device pixels per design pixel for text and pictures.
  double scale() const { return ratio_; }

  // Thickness in device pixels of the line one design pixel wide along each side of the
  // drawn rectangle `r`, as a bevel ring lays it.
  struct Sides {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };
  Sides lines(const DeviceRect& r) const;
  // The drawn rectangle `r` less `n` lines one design pixel wide on every side (empty
  // where nothing is left).
  DeviceRect inset(const DeviceRect& r, int n) const;

 private:
  double ratio_;
  PixelPoints points_;
};

// The twip a design pixel stands for: its middle one, 15x + 7.
constexpr int twipOfDesignPixel(int x) { return x * kTwipsPerPixel + kTwipsPerPixel / 2; }

// The design pixel of device pixel `p` at `ratio` (PixelPoints::DesignPixels).
int logicalOfPhysical(int p, double ratio);

// The first device pixel of design pixel `x`: design pixels [x0, x1) cover the device
// pixels [physicalEdge(x0), physicalEdge(x1)).
int physicalEdge(int x, double ratio);

// The design pixel of a position a window system reported in design pixels: a whole
// position stands for the device pixels that round to it; a fractional one is exact, and
// the device pixel under it decides.
int logicalOfPosition(double pos, double ratio);

// Design pixel rectangle of a twip rectangle as drawn: both edges rounded to the nearest
// pixel (halves up), so neighbouring controls meet without gap or overlap.
DeviceRect designRect(const Rect& twips);

// Design pixel rectangle that surely holds everything drawn for a twip rectangle: edges
// rounded outward plus one pixel of margin.
DeviceRect designDamage(const Rect& twips);

}  // namespace rt::draw
