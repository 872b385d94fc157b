/*
 * Maps between three pixel grids, the form's design pixels, the window's logical pixels and its
 * device pixels, and paints a window whose form is scaled or centred. atStart() and filling()
 * choose scale and origin, and the other WindowView methods convert sizes, rectangles and
 * positions through the edge() and pixelOf() pair. ScaledPainting::paint() uses those conversions
 * to refresh an image it keeps between calls, then copies the requested pieces to the window and
 * returns the design pixels shown whole. Because that image persists, forget() must be called when
 * the form changes while the ratio and size stay the same. publishView() writes the view to an X11
 * window property.
 */
#include "runtime/qt/window_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include "runtime/draw/fit_scale.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/form.h"
#include "runtime/qt/renderer.h"

#if SORORI_HOST_XCB
#include <xcb/xcb.h>
#endif

namespace rt::qt {

namespace {

int edge(int x, double ratio) { return draw::physicalEdge(x, ratio); }
int pixelOf(int device, double ratio) { return draw::logicalOfPhysical(device, ratio); }

// The largest scale a window is shown at when maximised or full screen.
constexpr double kMostScale = 8.0;

}  // namespace

WindowView WindowView::atStart(double dpr, QSize design, QSize available, QSize frame) {
  const QSize room = available - frame;
  if (design.width() <= room.width() && design.height() <= room.height()) return WindowView(dpr, 1.0);
  double s = draw::fittingScale(room.width(), room.height(), design.width(), design.height(), 1.0);
  // Settled against the window's whole pixels, which the scaled form rounds up to.
  for (;;) {
    // windowSize() rounds up, so a scale that fits by division can still be a pixel too large;
    // each pass lowers it by one step until it fits or reaches the floor.
    const QSize size = WindowView(dpr, s).windowSize(design);
    if ((size.width() <= room.width() && size.height() <= room.height()) || s <= draw::kLeastScale) break;
    s -= draw::kLeastScale;
  }
  return WindowView(dpr, std::max(s, draw::kLeastScale));
}

// The form's extent is measured between rounded edges, not as width times ratio, so it is the
// exact number of device pixels covered. With 1920 device pixels and a form of 1600, the margin on
// the left is (1920 - 1600) / 2 = 160. An odd remainder leaves the extra pixel on the right or at
// the bottom.
WindowView WindowView::filling(double dpr, QSize design, QSize window) {
  const int deviceW = edge(window.width(), dpr), deviceH = edge(window.height(), dpr);
  double s = draw::fittingScale(window.width(), window.height(), design.width(), design.height(), kMostScale);
  for (;;) {
    const double r = dpr * s;
    const int w = edge(design.width(), r) - edge(0, r), h = edge(design.height(), r) - edge(0, r);
    if ((w <= deviceW && h <= deviceH) || s <= draw::kLeastScale) {
      // Centred on whole device pixels; design pixel 0 begins where the form begins.
      const QPoint origin((deviceW - w) / 2 - edge(0, r), (deviceH - h) / 2 - edge(0, r));
      return WindowView(dpr, s, origin, true);
    }
    s -= draw::kLeastScale;
  }
}

QSize WindowView::windowSize(QSize design) const {
  if (plain()) return design;
  const double r = ratio();
  // The small subtraction keeps floating-point noise in an exact quotient from being rounded up to
  // one more pixel.
  const auto logical = [&](int devicePixels) { return static_cast<int>(std::ceil(devicePixels / dpr_ - 1e-9)); };
  return {logical(origin_.x() + edge(design.width(), r)), logical(origin_.y() + edge(design.height(), r))};
}

QSize WindowView::designSize(QSize window) const {
  if (plain()) return window;
  // The most design pixels whose window is no larger than `window`, on each axis.
  const auto most = [&](int logical, bool across) {
    const auto size = [&](int d) {
      const QSize s = windowSize(QSize(d, d));
      return across ? s.width() : s.height();
    };
    // The division is just a first guess, since rounded edges can shift the answer; the two loops
    // then walk down and up to the largest count that fits.
    int d = std::max(0, static_cast<int>(logical / scale_));
    while (d > 0 && size(d) > logical) --d;
    while (size(d + 1) <= logical) ++d;
    return d;
  };
  return {most(window.width(), true), most(window.height(), false)};
}

// Both edges are mapped and then subtracted. Scaling the width by itself could leave gaps or
// overlaps between neighbouring rectangles, which here share the same rounded edge.
QRect WindowView::deviceRect(const QRect& design) const {
  const double r = ratio();
  const int x0 = origin_.x() + edge(design.left(), r), x1 = origin_.x() + edge(design.left() + design.width(), r);
  const int y0 = origin_.y() + edge(design.top(), r), y1 = origin_.y() + edge(design.top() + design.height(), r);
  return {x0, y0, x1 - x0, y1 - y0};
}

QRegion WindowView::windowRegion(const QRegion& design) const {
  if (plain()) return design;
  QRegion out;
  for (const QRect& r : design) {
    const QRect d = deviceRect(r);
    // Below scale 1 a design pixel may own no device pixel at all. The last-pixel arithmetic below
    // needs at least one.
    if (d.isEmpty()) continue;
    const int x0 = pixelOf(d.left(), dpr_), x1 = pixelOf(d.left() + d.width() - 1, dpr_) + 1;
    const int y0 = pixelOf(d.top(), dpr_), y1 = pixelOf(d.top() + d.height() - 1, dpr_) + 1;
    out += QRect(x0, y0, x1 - x0, y1 - y0);
  }
  return out;
}

// A design pixel cut by the left or top edge is skipped, and the one holding the first device
// pixel past the right or bottom edge is the exclusive end. If design edges fall at 0, 2, 4 and 6,
// device pixels 1 to 4 hold design pixel 1 whole: the start moves from 0 to 1 and the end is 2.
QRect WindowView::designWithin(const QRect& device) const {
  const double r = ratio();
  const auto first = [&](int d, int o) {
    const int x = pixelOf(d - o, r);
    return edge(x, r) < d - o ? x + 1 : x;
  };
  const auto end = [&](int d, int o) { return pixelOf(d - o, r); };
  const int x0 = first(device.left(), origin_.x()), x1 = end(device.left() + device.width(), origin_.x());
  const int y0 = first(device.top(), origin_.y()), y1 = end(device.top() + device.height(), origin_.y());
  // A device rectangle lying inside a single design pixel makes the end smaller than the start,
  // which is reported as an empty size.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

QRect WindowView::designTouching(const QRect& device) const {
  if (device.isEmpty()) return {};
  const double r = ratio();
  const int x0 = pixelOf(device.left() - origin_.x(), r);
  // The last device pixel inside is mapped and one added, so a design pixel that starts exactly at
  // the far edge is not counted.
  const int x1 = pixelOf(device.left() + device.width() - 1 - origin_.x(), r) + 1;
  const int y0 = pixelOf(device.top() - origin_.y(), r);
  const int y1 = pixelOf(device.top() + device.height() - 1 - origin_.y(), r) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

QRect WindowView::designTouchingWindow(const QRect& logical) const {
  if (plain()) return logical;
  // This QRect constructor takes an inclusive bottom-right corner, hence the subtraction of one
  // from each far edge.
  return designTouching(QRect(QPoint(edge(logical.left(), dpr_), edge(logical.top(), dpr_)),
                              QPoint(edge(logical.left() + logical.width(), dpr_) - 1,
                                     edge(logical.top() + logical.height(), dpr_) - 1)));
}

QPoint WindowView::designPixel(QPointF pos) const {
  if (plain()) return {draw::logicalOfPosition(pos.x(), dpr_), draw::logicalOfPosition(pos.y(), dpr_)};
  // Floor keeps positions left of or above the window negative instead of pulling them to 0, and
  // the small addition guards a position that falls just short of a whole device pixel.
  const auto device = [&](double p) { return static_cast<int>(std::floor(p * dpr_ + 1e-9)); };
  return {pixelOf(device(pos.x()) - origin_.x(), ratio()), pixelOf(device(pos.y()) - origin_.y(), ratio())};
}

QRegion ScaledPainting::paint(QPainter& window, const Form& form, const QRegion& region, const WindowView& view,
                              const DrawnPointers* pointers) {
  const QRect client = pixelRect({0, 0, form.clientWidth(), form.clientHeight()});
  const double r = view.ratio();
  const QSize imageSize(std::max(1, edge(client.width(), r)), std::max(1, edge(client.height(), r)));
  // A change of ratio or size makes the kept image useless. It is then drawn in full, whatever
  // region was asked for, so that later calls can refresh parts of it.
  const bool fresh = image_.isNull() || ratio_ != r || image_.size() != imageSize;
  if (fresh) {
    image_ = QImage(imageSize, QImage::Format_RGB32);
    image_.setDevicePixelRatio(r);
    image_.fill(toQColor(form.BackColor));
    ratio_ = r;
  }
  const double dpr = view.devicePixelRatio();
  const QRect shownRect(view.origin(), imageSize);
  // The device pixels of each piece, and one more around: whatever of them the window
  // asked for is painted anew.
  std::vector<QRect> devices;
  for (const QRect& piece : region) {
    // The second point is inclusive, so passing the exclusive far edge itself already adds the
    // extra pixel on that side.
    devices.emplace_back(QPoint(edge(piece.left(), dpr) - 1, edge(piece.top(), dpr) - 1),
                         QPoint(edge(piece.left() + piece.width(), dpr), edge(piece.top() + piece.height(), dpr)));
  }
  {
    // The block ends this painter before the image's ratio is changed and the image is drawn from.
    QPainter image(&image_);
    if (fresh) {
      paintForm(image, form, QRegion(client), nullptr, pointers);
    } else {
      for (const QRect& device : devices) {
        const QRect design = view.designTouching(device).intersected(client);
        if (design.isEmpty()) continue;
        // The clip takes in every device pixel of those design pixels; the renderer draws
        // whatever owns one of them.
        const QRect around = design.adjusted(-1, -1, 1, 1);
        image.setClipRect(around);
        paintForm(image, form, QRegion(around), nullptr, pointers);
      }
    }
  }
  // The window's painter in its device pixels, and the image's own: it goes over pixel
  // for pixel.
  image_.setDevicePixelRatio(1.0);
  window.save();
  // The window's painter counts logical pixels; shrinking by the device pixel ratio makes one unit
  // one device pixel.
  window.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
  const QColor border = view.bordered() ? ScaledPainting::borderColour() : toQColor(form.BackColor);
  QRegion shown;
  for (const QRect& device : devices) {
    const QRect part = device.intersected(shownRect);
    // Subtracting the origin turns window coordinates into image coordinates.
    if (!part.isEmpty()) window.drawImage(part.topLeft(), image_, part.translated(-view.origin()));
    for (const QRect& b : QRegion(device).subtracted(QRegion(shownRect))) window.fillRect(b, border);
    shown += view.designWithin(device).intersected(client);
  }
  window.restore();
  // The next call may reuse the image without the fresh branch, and its painter must count design
  // pixels again.
  image_.setDevicePixelRatio(r);
  return shown;
}

void publishView(QWidget& window, const WindowView& view) {
#if SORORI_HOST_XCB
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = app ? app->connection() : nullptr;
  // internalWinId() is 0 until a native window exists and does not create one, so a call before
  // that publishes nothing.
  const unsigned long w = window.internalWinId();
  if (!c || w == 0) return;
  static constexpr char kName[] = "_SORORI_VIEW";
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  if (!reply) return;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  char text[128];
  // Seventeen significant digits let a reader recover each double exactly. Ratio 1.5, origin (10,
  // 20) and device pixel ratio 1.5 give "1.5 10 20 1.5".
  const int n = std::snprintf(text, sizeof text, "%.17g %d %d %.17g", view.ratio(), view.origin().x(),
                              view.origin().y(), view.devicePixelRatio());
  if (n <= 0) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w), atom, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(n), text);
  // xcb buffers requests, so the property might otherwise reach the server late.
  xcb_flush(c);
#else
  (void)window;
  (void)view;
#endif
}

}  // namespace rt::qt
