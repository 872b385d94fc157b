#pragma once

#include <vector>

#include <QRect>
#include <QRectF>

#include "runtime/draw/canvas.h"
#include "runtime/draw/pixel_grid.h"

class QFont;
class QPainter;

namespace rt::qt {

class ControlImages;

// The runtime's canvas on a QPainter of any paint device (a window, a QImage of any
// device pixel ratio). The painter's own units are logical pixels: each device pixel
// rectangle is handed to it as the logical rectangle whose edges fall on exactly those
// device pixels, so a fill covers them and no other.
//
// With `images`, and where one device pixel stands for one logical pixel (ratio 1, no
// transform), the looks of blocks and labels are drawn once into an image each and then
// copied, pixel for pixel the same as drawn in place.
class QtCanvas : public draw::Canvas {
 public:
  explicit QtCanvas(QPainter& painter, ControlImages* images = nullptr);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  // The pixel rule of the painter's device: its device pixels on the window system's
  // whole logical pixels.
  const draw::PixelGrid& grid() const { return grid_; }
  // Whether a logical pixel is exactly one device pixel of the painter.
  bool onePixelPerPixel() const { return exact_; }

  // The device pixels of logical pixels `logical`.
  draw::DeviceRect device(const QRect& logical) const;
  // Device pixels `r` in the painter's logical units.
  QRectF logical(const draw::DeviceRect& r) const;

  void clip(const draw::DeviceRect& r) override;
  void unclip() override;
  void fill(const draw::DeviceRect& r, Colour c) override;
  void text(const draw::TextRun& run) override;
  draw::TextFit measure(const draw::TextRun& run, int stretch) override;
  void picture(const draw::DeviceRect& r, const Picture& picture, bool smooth) override;
  void outline(const draw::Outline& outline) override;
  bool keepsLooks() const override { return images_ != nullptr && exact_; }
  bool copyLook(const draw::ControlLook& look, const draw::DeviceRect& r, const draw::ControlDrawing& drawing) override;

 private:
  // The font of `run` with its glyphs at `stretch` percent.
  QFont font(const draw::TextRun& run, int stretch) const;

  QPainter& p_;
  ControlImages* images_;
  draw::PixelGrid grid_;
  bool exact_;
  std::vector<draw::DeviceRect> clips_;  // the clips set, innermost last
};

}  // namespace rt::qt
