#pragma once

#include <string>

#include "runtime/colour.h"
#include "runtime/design.h"
#include "runtime/picture.h"
#include "runtime/web/pixel_grid.h"

namespace rt::web {

// Text as a control shows it, for the canvas to lay out with its font.
struct TextRun {
  DeviceRect box;            // the lines are placed in here
  std::string text;          // UTF-8, lines separated by '\n'
  double pixelSize = 0;      // em size in device pixels
  int weight = 400;
  Colour colour = 0;
  Alignment align = Alignment::Left;
  bool middle = false;       // lines centred vertically in the box (otherwise at its top)
  bool condense = false;     // a line wider than the box is condensed to fit, as far as half width
};

// The drawing surface of the page: device pixels of one canvas. Everything is drawn in
// order, later over earlier, without smoothing of rectangle edges.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Until the matching unclip, nothing is drawn outside `r`; clips nest.
  virtual void clip(const DeviceRect& r) = 0;
  virtual void unclip() = 0;
  virtual void fill(const DeviceRect& r, Colour c) = 0;
  virtual void text(const TextRun& run) = 0;
  // The picture stretched over `r`; `smooth` where its pixels do not map to whole device
  // pixels.
  virtual void picture(const DeviceRect& r, const Picture& picture, bool smooth) = 0;
  // A picture that may be drawn soon (a hidden page of the screen on view): the canvas
  // may fetch it ahead.
  virtual void prepare(const Picture& /*picture*/) {}
};

}  // namespace rt::web
