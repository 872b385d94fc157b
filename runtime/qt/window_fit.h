#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include "runtime/drawn_pointers.h"

class QPainter;
class QWidget;

namespace rt {
class Form;
}

namespace rt::qt {

// Where the window shows the form on view: the form's design pixels (15 twips each) at
// `scale` window pixels each, from `origin` (device pixels of the window), under the one
// pixel rule at the ratio of device pixels to design pixels. A window at the form's own
// size shows it at scale 1 from its corner, as every fixed screen has always been shown;
// a window that does not fit the screen at that size shows it smaller, and a maximised or
// full-screen window shows it as large as fits, centred on a plain border.
class WindowView {
 public:
  WindowView() = default;
  WindowView(double devicePixelRatio, double scale, QPoint origin = {}, bool bordered = false)
      : dpr_(devicePixelRatio > 0 ? devicePixelRatio : 1.0), scale_(scale), origin_(origin), bordered_(bordered) {}

  // The view of a window that holds `design` pixels at its own scale, on a screen whose
  // room (logical pixels) is `available`, with `frame` the window manager's frame around
  // the window's client area: the largest scale up to 1 at which the whole window fits.
  static WindowView atStart(double devicePixelRatio, QSize design, QSize available, QSize frame);
  // The view of a maximised or full-screen window of `window` logical pixels: `design`
  // as large as fits, centred.
  static WindowView filling(double devicePixelRatio, QSize design, QSize window);

  double devicePixelRatio() const { return dpr_; }
  double scale() const { return scale_; }
  // Device pixels per design pixel.
  double ratio() const { return dpr_ * scale_; }
  QPoint origin() const { return origin_; }
  // Whether what lies beyond the form is the plain border (maximised, full screen).
  bool bordered() const { return bordered_; }
  // Whether design pixels are the window's own, from its corner: the window as it has
  // always been drawn.
  bool plain() const { return scale_ == 1.0 && origin_.isNull(); }

  // The window (logical pixels) that shows `design` pixels at this scale.
  QSize windowSize(QSize design) const;
  // The design pixels a window of `window` logical pixels shows at this scale.
  QSize designSize(QSize window) const;
  // The window's logical pixels that show any of `design` (design pixels).
  QRegion windowRegion(const QRegion& design) const;
  // The device pixels of the window that show design pixels [x0, x1) × [y0, y1).
  QRect deviceRect(const QRect& design) const;
  // The design pixels wholly shown within the window's device pixels `device`.
  QRect designWithin(const QRect& device) const;
  // The design pixels touching the window's device pixels `device`.
  QRect designTouching(const QRect& device) const;
  // The design pixels touching the window's logical pixels `logical`.
  QRect designTouchingWindow(const QRect& logical) const;
  // The design pixel under a pointer position (logical pixels of the window), by the
  // pixel rule; outside the form's pixels where the pointer is on the border.
  QPoint designPixel(QPointF position) const;

  friend bool operator==(const WindowView&, const WindowView&) = default;

 private:
  double dpr_ = 1.0;
  double scale_ = 1.0;
  QPoint origin_;
  bool bordered_ = false;
};

// Paints a window whose view is not plain: the form rendered at the view's ratio into an
// image of its own (only the parts asked for are drawn again), copied pixel for pixel to
// the window at the view's origin, and the border around it.
class ScaledPainting {
 public:
  // Paints the window's `region` (logical pixels) and returns the design pixels it has
  // shown whole, for the host's account of what is painted.
  QRegion paint(QPainter& window, const Form& form, const QRegion& region, const WindowView& view,
                const DrawnPointers* pointers = nullptr);
  // The image no longer holds what the window shows (another form, another view).
  void forget() { image_ = QImage(); }

  // The plain border around the game in a maximised or full-screen window.
  static QColor borderColour() { return {0x30, 0x30, 0x30}; }

 private:
  QImage image_;
  double ratio_ = 0;
};

// Tells a program that drives the window from outside where the game stands in it: on
// X11 the window's string property _SORORI_VIEW, "RATIO X Y DPR": device pixels per
// design pixel; the device pixel (X, Y) of the window from which design pixels are
// counted, design pixel x covering device pixels X + physicalEdge(x, RATIO) up to
// X + physicalEdge(x + 1, RATIO) (the pixel rule); and device pixels per logical pixel of
// the window, in which the window system reports the pointer. Elsewhere it does nothing.
void publishView(QWidget& window, const WindowView& view);

}  // namespace rt::qt
