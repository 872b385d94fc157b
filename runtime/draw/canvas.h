#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/colour.h"
#include "runtime/design.h"
#include "runtime/draw/control_look.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/picture.h"

namespace rt::draw {

// Text as a control shows it, for the canvas to lay out with its font.
struct TextRun {
  DeviceRect box;            // the lines are placed in here
  std::string text;          // UTF-8, lines separated by '\n'
  std::string_view face;     // the face the design names
  double pixelSize = 0;      // em size in device pixels
  int weight = 400;
  Colour colour = 0;
  Alignment align = Alignment::Left;
  bool middle = false;       // lines centred vertically in the box (otherwise at its top)
  int stretch = 100;         // the glyphs narrowed to this percent of their natural width
};

// How wide the lines of a text are beside the room its box gives a line, in whatever unit
// the canvas lays text out in.
struct TextFit {
  double widest = 0;  // the widest line
  double room = 0;    // the width of the box
};

// A point in design pixels.
struct DesignPoint {
  double x = 0;
  double y = 0;
};

// A closed outline of straight lines, filled and then lined, smoothed: a pointer's arrow.
struct Outline {
  DesignPoint origin;                   // where the points start from, design pixels of the client area
  DesignPoint extent;                   // nothing is drawn outside this box from `origin` (design pixels)
  double scale = 1;                     // device pixels per design pixel
  std::span<const DesignPoint> points;  // from `origin`, in design pixels
  Colour fill = 0;
  Colour line = 0;
  double lineWidth = 1;                 // design pixels, half of it either side of the lines
  double opacity = 1;                   // 1 opaque; less lets what is below show through
};

class Canvas;

// Draws one control standing at a rectangle (device pixels) of a canvas.
class ControlDrawing {
 public:
  virtual void draw(Canvas& canvas, const DeviceRect& at) const = 0;

 protected:
  ~ControlDrawing() = default;
};

// A drawing surface in device pixels. Everything is drawn in order, later over earlier,
// without smoothing of rectangle edges.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Until the matching unclip, nothing is drawn outside `r`; clips nest.
  virtual void clip(const DeviceRect& r) = 0;
  virtual void unclip() = 0;
  virtual void fill(const DeviceRect& r, Colour c) = 0;
  virtual void text(const TextRun& run) = 0;
  // How wide the lines of `run` come out with its glyphs narrowed to `stretch` percent
  // (run.stretch aside), beside the room of its box. Where the canvas knows without
  // laying the text out that it fits (every character of it narrower than the face's
  // widest), `widest` may be that bound instead of the text's own width.
  virtual TextFit measure(const TextRun& run, int stretch) = 0;
  // The picture stretched over `r`; `smooth` where its pixels do not map to whole device
  // pixels.
  virtual void picture(const DeviceRect& r, const Picture& picture, bool smooth) = 0;
  // `outline`, over what is drawn there.
  virtual void outline(const Outline& outline) = 0;
  // A picture that may be drawn soon (a hidden page of the screen on view): the canvas
  // may fetch it ahead.
  virtual void prepare(const Picture& /*picture*/) {}

  // Whether this canvas keeps images of control looks (copyLook may copy).
  virtual bool keepsLooks() const { return false; }
  // A control that draws the same pixels wherever it stands, with the look `look`, at
  // `r`: a canvas that keeps an image of the look copies the part of it within the clip
  // and says true, drawing the image by `drawing` first where it has none yet; false
  // leaves the control to be drawn in place.
  virtual bool copyLook(const ControlLook& /*look*/, const DeviceRect& /*r*/, const ControlDrawing& /*drawing*/) {
    return false;
  }
};

}  // namespace rt::draw
