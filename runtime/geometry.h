#pragma once

namespace rt {

// All positions and sizes are integer twips; 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;
// Font sizes are points; 20 twips make one point.
constexpr int kTwipsPerPoint = 20;

// A rectangle in twips, half open: it holds x in [left, left + width).
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr int right() const { return left + width; }
  constexpr int bottom() const { return top + height; }
  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr bool contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  constexpr bool intersects(const Rect& o) const {
    return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace rt
