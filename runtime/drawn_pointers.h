#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/geometry.h"

namespace rt {

// The pointers a host draws over the form on view, beside the player's own, each in its
// own look.
enum class PointerLook {
  Watched,  // the pointer of a run played into the game, opaque
  Ghost,    // a raced run's pointer, translucent so that the player's own stands out
  Cursor,   // the game's cursor where the window system shows none (a finger steers it), opaque
};
inline constexpr std::size_t kPointerLooks = 3;

// A point of the client area in twips.
struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// An arrow is this many design pixels wide and high, from the design pixel of its tip.
inline constexpr int kPointerWidthPx = 14;
inline constexpr int kPointerHeightPx = 20;

// The twips an arrow with its tip at `tip` may cover.
Rect pointerArea(Point tip);

class Runtime;

// Where the runtime's cursor is, while it is in the client area.
std::optional<Point> cursorOf(const Runtime& runtime);

// Where each look's pointer stands while it is drawn.
class DrawnPointers {
 public:
  // The pointer of `look` has its tip at `at`, or is drawn no more (none). The areas
  // (twips) to be drawn again: where it stood and where it stands, none if it stays.
  std::vector<Rect> place(PointerLook look, std::optional<Point> at);
  // Drawn no more, all of them; the areas where they stood.
  std::vector<Rect> clear();

  const std::optional<Point>& at(PointerLook look) const { return at_[static_cast<std::size_t>(look)]; }
  bool any() const;

 private:
  std::array<std::optional<Point>, kPointerLooks> at_{};
};

}  // namespace rt
