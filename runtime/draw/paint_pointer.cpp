#include "runtime/draw/paint_pointer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rt::draw {

namespace {

struct Vertex {
  double x, y;
};

// The arrow's outline, in design pixels from the top-left corner of the tip's design
// pixel: its lines run through the middles of the pixels of a one-pixel outline.
constexpr std::array<Vertex, 7> kArrow{{
    {0.5, 0.5}, {0.5, 16.5}, {4.5, 12.5}, {7.5, 18.5}, {10.0, 17.5}, {7.0, 11.5}, {12.5, 11.5},
}};

// The outline is this thick, in design pixels, half of it on either side of its lines.
constexpr double kOutline = 1.0;

constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGhostAlpha = 0x80u;

// Whether (x, y) lies inside the outline (crossings of a ray to the left).
bool inside(double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
    const Vertex& a = kArrow[i];
    const Vertex& b = kArrow[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The square of the distance from (x, y) to the outline.
double squaredDistanceToOutline(double x, double y) {
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
    const Vertex& a = kArrow[j];
    const Vertex& b = kArrow[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
    nearest = std::min(nearest, ex * ex + ey * ey);
  }
  return nearest;
}

}  // namespace

PointerPicture pointerPicture(PointerLook look, Point tip, const PixelGrid& grid) {
  const Rect area = pointerArea(tip);
  PointerPicture out{grid.rect(area), {}};
  const DeviceRect& at = out.at;
  if (at.empty()) return out;
  out.picture.width = at.w;
  out.picture.height = at.h;
  out.picture.argb.assign(static_cast<std::size_t>(at.w) * static_cast<std::size_t>(at.h), 0u);
  const std::uint32_t alpha = look == PointerLook::Ghost ? kGhostAlpha : 0xFFu;
  for (int j = 0; j < at.h; ++j) {
    const double y = static_cast<double>(grid.twipsAt(at.y + j) - area.top) / kTwipsPerPixel;
    for (int i = 0; i < at.w; ++i) {
      const double x = static_cast<double>(grid.twipsAt(at.x + i) - area.left) / kTwipsPerPixel;
      const bool in = inside(x, y);
      const bool edge = squaredDistanceToOutline(x, y) <= kOutline * kOutline / 4;
      if (!in && !edge) continue;
      const std::uint32_t colour = edge ? kBlack : kWhite;
      out.picture.argb[static_cast<std::size_t>(j) * static_cast<std::size_t>(at.w) + static_cast<std::size_t>(i)] =
          (colour & 0x00FFFFFFu) | alpha << 24;
    }
  }
  return out;
}

void paintPointers(Canvas& canvas, const PixelGrid& grid, const DrawnPointers& pointers, const DeviceRect& clip) {
  for (const PointerLook look : {PointerLook::Ghost, PointerLook::Watched, PointerLook::Cursor}) {
    const auto& tip = pointers.at(look);
    if (!tip || !grid.rect(pointerArea(*tip)).intersects(clip)) continue;
    const PointerPicture drawn = pointerPicture(look, *tip, grid);
    canvas.picture(drawn.at, drawn.picture, false);
  }
}

}  // namespace rt::draw
