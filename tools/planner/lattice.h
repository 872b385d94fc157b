#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "runtime/geometry.h"
#include "tools/planner/geometry.h"

namespace sorori::planner {

// The whole-pixel points of a client area: the only places a real pointer can report.
class Lattice {
 public:
  Lattice(int widthTwips, int heightTwips) : cols_(widthTwips / kPixel), rows_(heightTwips / kPixel) {}
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int size() const { return cols_ * rows_; }
  bool inside(Pt p) const {
    return p.x >= 0 && p.y >= 0 && p.x < cols_ * kPixel && p.y < rows_ * kPixel && p.x % kPixel == 0 &&
           p.y % kPixel == 0;
  }
  int index(Pt p) const { return (p.y / kPixel) * cols_ + p.x / kPixel; }
  Pt point(int i) const { return {(i % cols_) * kPixel, (i / cols_) * kPixel}; }
  // The whole pixel nearest to a point in twips.
  static Pt snap(Pt p) { return {(p.x + kPixel / 2) / kPixel * kPixel, (p.y + kPixel / 2) / kPixel * kPixel}; }

 private:
  int cols_;
  int rows_;
};

// Blocks kept at a distance: each rectangle grown by the margin on every side. A lattice
// point inside a grown rectangle is blocked, and so is every stroke that touches one.
class Obstacles {
 public:
  Obstacles(const Lattice& lattice, const std::vector<rt::Rect>& rects, int margin);
  bool blocked(Pt p) const { return bits_[static_cast<std::size_t>(lattice_->index(p))] != 0; }
  bool blocked(int i) const { return bits_[static_cast<std::size_t>(i)] != 0; }
  bool strokeClear(Pt a, Pt b) const;
  const Lattice& lattice() const { return *lattice_; }

 private:
  const Lattice* lattice_;
  std::vector<rt::Rect> grown_;
  std::vector<std::uint8_t> bits_;
};

inline constexpr float kUnreachable = std::numeric_limits<float>::infinity();

// Length in twips of the shortest 8-connected lattice path from every point to the
// nearest source, around the obstacles (no corner cutting).
std::vector<float> distanceField(const Obstacles& obs, const std::vector<int>& sources);

// The lattice path from `from` down the distance field to a source (empty if none).
std::vector<Pt> descend(const Obstacles& obs, const std::vector<float>& field, Pt from);

// Cuts a lattice path into strokes a hand makes: each at most kMaxStroke long, clear of the
// obstacles, landing only where `landingAllowed` says; the path's last point is always
// the last landing. Returns the landing points (without the path's first point), or an
// empty list if some piece cannot be cut.
std::vector<Pt> strokes(const Obstacles& obs, const std::vector<Pt>& path,
                        const std::function<bool(Pt)>& landingAllowed);

}  // namespace sorori::planner
