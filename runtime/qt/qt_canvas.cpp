#include "runtime/qt/qt_canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include "runtime/draw/paint_form.h"
#include "runtime/qt/control_images.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/renderer.h"

namespace rt::qt {

namespace {

// Images loaded from the resources once per program.
const QImage& resourceImage(const std::string& name) {
  static std::map<std::string, QImage> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, QImage(QString::fromStdString(name))).first;
  return it->second;
}

// Device pixels per logical pixel of what `p` paints on.
double ratioOf(const QPainter& p) { return p.device() ? p.device()->devicePixelRatio() : 1.0; }

// Glyphs up to this many device pixels high are drawn from the painter's glyph cache,
// which lands them on the same device pixels wherever the text stands; larger text is
// filled as outlines, whose smoothed edges can come out one shade apart when the text
// stands elsewhere (Qt's QT_MAX_CACHED_GLYPH_SIZE).
constexpr int kLargestCachedGlyph = 64;

Qt::Alignment alignmentOf(const draw::TextRun& run) {
  Qt::Alignment flags = run.middle ? Qt::AlignVCenter : Qt::AlignTop;
  switch (run.align) {
    case Alignment::Left:
      flags |= Qt::AlignLeft;
      break;
    case Alignment::Right:
      flags |= Qt::AlignRight;
      break;
    case Alignment::Center:
      flags |= Qt::AlignHCenter;
      break;
  }
  return flags;
}

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, ControlImages* images)
    : p_(painter),
      images_(images),
      grid_(ratioOf(painter), draw::PixelPoints::DesignPixels),
      // There an image of a control copies pixel for pixel to wherever the control
      // stands. At other ratios the pixel rule puts logical edges where whole device
      // pixels fall, and everything is drawn in place.
      exact_(painter.device() != nullptr && painter.worldTransform().isIdentity() && ratioOf(painter) == 1.0) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p_.setRenderHint(QPainter::TextAntialiasing, true);
}

QtCanvas::~QtCanvas() {
  while (!clips_.empty()) unclip();
  p_.restore();
}

draw::DeviceRect QtCanvas::device(const QRect& l) const {
  const double r = grid_.ratio();
  const int x0 = draw::physicalEdge(l.left(), r), x1 = draw::physicalEdge(l.left() + l.width(), r);
  const int y0 = draw::physicalEdge(l.top(), r), y1 = draw::physicalEdge(l.top() + l.height(), r);
  return {x0, y0, x1 - x0, y1 - y0};
}

QRectF QtCanvas::logical(const draw::DeviceRect& d) const {
  const double r = grid_.ratio();
  if (r == 1.0) return QRectF(d.x, d.y, d.w, d.h);
  return {d.x / r, d.y / r, d.w / r, d.h / r};
}

void QtCanvas::clip(const draw::DeviceRect& r) {
  p_.save();
  if (exact_) {
    p_.setClipRect(QRect(r.x, r.y, r.w, r.h), Qt::IntersectClip);
  } else {
    p_.setClipRect(logical(r), Qt::IntersectClip);
  }
  clips_.push_back(clips_.empty() ? r : clips_.back().intersected(r));
}

void QtCanvas::unclip() {
  clips_.pop_back();
  p_.restore();
}

void QtCanvas::fill(const draw::DeviceRect& r, Colour c) { p_.fillRect(logical(r), toQColor(c)); }

QFont QtCanvas::font(const draw::TextRun& run, int stretch) const {
  QFont font = toQFont(run.face, static_cast<int>(std::lround(run.pixelSize / grid_.ratio())), run.weight);
  if (stretch != 100) font.setStretch(stretch);
  return font;
}

draw::TextFit QtCanvas::measure(const draw::TextRun& run, int stretch) {
  const double r = grid_.ratio();
  const int room = draw::logicalOfPhysical(run.box.right(), r) - draw::logicalOfPhysical(run.box.x, r);
  const QFontMetrics m(font(run, stretch));
  const QString text = QString::fromStdString(run.text);
  if (stretch == 100) {
    // Text that could not be wider than the room even if every character were the face's
    // widest fits as it is, without laying it out to measure it (the clock, each second).
    qsizetype longest = 0, line = 0;
    bool plain = true;
    for (const QChar ch : text) {
      if (ch == QLatin1Char('\n')) {
        line = 0;
        continue;
      }
      plain = plain && ch.unicode() < 0x80 && ch.isPrint() && m.inFontUcs4(ch.unicode());
      longest = std::max(longest, ++line);
    }
    const qsizetype bound = longest * (m.maxWidth() + 1);
    if (plain && bound <= room) return {static_cast<double>(bound), static_cast<double>(room)};
  }
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, m.horizontalAdvance(line));
  return {static_cast<double>(widest), static_cast<double>(room)};
}

void QtCanvas::text(const draw::TextRun& run) {
  p_.setFont(font(run, run.stretch));
  p_.setPen(toQColor(run.colour));
  p_.drawText(logical(run.box), alignmentOf(run), QString::fromStdString(run.text));
}

void QtCanvas::picture(const draw::DeviceRect& r, const Picture& pic, bool smooth) {
  const QImage* img = nullptr;
  QImage held;
  if (!pic.argb.empty()) {
    held = pictureImage(pic);
    img = &held;
  } else if (!pic.resource.empty()) {
    img = &resourceImage(pic.resource);
  }
  if (!img || img->isNull()) return;
  p_.save();
  p_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  p_.drawImage(logical(r), *img);
  p_.restore();
}

void QtCanvas::outline(const draw::Outline& o) {
  if (o.points.empty()) return;
  // The painter's units are design pixels already.
  QPainterPath path;
  path.moveTo(o.points.front().x, o.points.front().y);
  for (const draw::DesignPoint& q : o.points.subspan(1)) path.lineTo(q.x, q.y);
  path.closeSubpath();
  p_.save();
  p_.translate(o.origin.x, o.origin.y);
  p_.setClipRect(QRectF(0, 0, o.extent.x, o.extent.y), Qt::IntersectClip);
  p_.setRenderHint(QPainter::Antialiasing, true);
  p_.setOpacity(o.opacity);
  p_.setPen(QPen(toQColor(o.line), o.lineWidth));
  p_.setBrush(toQColor(o.fill));
  p_.drawPath(path);
  p_.restore();
}

bool QtCanvas::copyLook(const draw::ControlLook& look, const draw::DeviceRect& r, const draw::ControlDrawing& drawing) {
  if (!keepsLooks()) return false;
  // Text drawn as outlines may land a shade apart elsewhere: such a control is drawn in place.
  if ((look.kind == ControlKind::Block || !look.caption.empty()) &&
      draw::fontPixelSize(look.points) > kLargestCachedGlyph) {
    return false;
  }
  if (!images_->keeps(look)) return false;
  const QImage* image = images_->find(look, [&](QImage& img) {
    QPainter ip(&img);
    QtCanvas canvas(ip);
    drawing.draw(canvas, {0, 0, r.w, r.h});
  });
  if (!image) return false;
  const draw::DeviceRect part = clips_.empty() ? r : r.intersected(clips_.back());
  p_.drawImage(QPoint(part.x, part.y), *image, QRect(part.x - r.x, part.y - r.y, part.w, part.h));
  return true;
}

}  // namespace rt::qt
