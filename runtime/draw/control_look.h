#pragma once

#include <cstddef>
#include <string>

#include "runtime/colour.h"
#include "runtime/design.h"

namespace rt::draw {

// Everything a block or an opaque label looks like, apart from where it stands: two
// controls with equal looks draw the same pixels, and a control whose caption, colour or
// size changes has a new look.
struct ControlLook {
  ControlKind kind = ControlKind::Block;
  int width = 0;   // device pixels
  int height = 0;
  int ratio = 1;   // whole device pixels per design pixel
  Colour back = 0;
  Colour fore = 0;
  std::string caption;
  std::string face;
  double points = 0;
  int weight = 400;
  Alignment alignment = Alignment::Left;
  BorderStyle border = BorderStyle::None;
  friend bool operator==(const ControlLook&, const ControlLook&) = default;
};

struct ControlLookHash {
  std::size_t operator()(const ControlLook& look) const;
};

}  // namespace rt::draw
