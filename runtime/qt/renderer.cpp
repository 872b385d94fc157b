#include "runtime/qt/renderer.h"

#include <algorithm>
#include <vector>

#include <QPainter>
#include <QRegion>
#include <QString>

#include "runtime/draw/paint_form.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/qt/control_images.h"
#include "runtime/qt/qt_canvas.h"

namespace rt::qt {

namespace {

QRect toQRect(const draw::DeviceRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

QRect pixelRect(const Rect& t) { return toQRect(draw::designRect(t)); }

QRect damageRect(const Rect& t) { return toQRect(draw::designDamage(t)); }

QImage pictureImage(const Picture& picture) {
  if (picture.argb.empty() || picture.width <= 0 || picture.height <= 0) return {};
  QImage img(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < picture.width; ++x) line[x] = picture.argb[static_cast<std::size_t>(y * picture.width + x)];
  }
  return img;
}

void paintForm(QPainter& p, const Form& form) { paintForm(p, form, QRegion()); }

void paintForm(QPainter& p, const Form& form, const QRect& area) {
  paintForm(p, form, area.isNull() ? QRegion() : QRegion(area));
}

void paintForm(QPainter& p, const Form& form, const QRegion& area, ControlImages* images,
               const DrawnPointers* drawn) {
  QtCanvas canvas(p, images);
  const DrawnPointers none;
  const DrawnPointers& pointers = drawn ? *drawn : none;
  const draw::PixelGrid& grid = canvas.grid();
  if (area.isEmpty()) {
    // Everything, as far as the caller's clip lets it: the client area and a line about
    // it, so that the clip falls where nothing of the form is drawn.
    const draw::DeviceRect client = draw::clientRect(form, grid);
    const int m = grid.line();
    draw::paintForm(canvas, form, grid, {client.x - m, client.y - m, client.w + 2 * m, client.h + 2 * m}, pointers);
  } else {
    std::vector<draw::DeviceRect> pieces;
    pieces.reserve(static_cast<std::size_t>(area.rectCount()));
    if (canvas.onePixelPerPixel()) {
      // Piece by piece, each clipped to its own rectangle: fills and copies then run over
      // that rectangle alone, not span by span through the clip of the whole area.
      for (const QRect& piece : area) pieces.push_back(canvas.device(piece));
      draw::paintForm(canvas, form, grid, pieces, draw::Pieces::Each, pointers);
    } else {
      // Where logical rectangles do not clip to whole device pixels, in one go through the
      // caller's clip. A control one logical pixel off the area can still own device
      // pixels inside that clip.
      for (const QRect& piece : area) pieces.push_back(canvas.device(piece.adjusted(-1, -1, 1, 1)));
      draw::paintForm(canvas, form, grid, pieces, draw::Pieces::Together, pointers);
    }
  }
}

QImage renderForm(const Form& form, qreal devicePixelRatio) {
  const QRect client = pixelRect({0, 0, form.clientWidth(), form.clientHeight()});
  QImage img(qRound(client.width() * devicePixelRatio), qRound(client.height() * devicePixelRatio),
             QImage::Format_RGB32);
  img.setDevicePixelRatio(devicePixelRatio);
  img.fill(toQColor(form.BackColor));
  QPainter p(&img);
  paintForm(p, form);
  return img;
}

}  // namespace rt::qt
