#include "runtime/qt/renderer.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QString>

#include "runtime/qt/control_images.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/pixel_grid.h"

namespace rt::qt {

namespace {

// Classic raised-button and sunken-border shades.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kLight(0xDF, 0xDF, 0xDF);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kDarkShadow(0x40, 0x40, 0x40);

int floorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// Nearest pixel, halves rounded up, the same way for negative positions.
int toPixel(int twips) { return floorDiv(2 * twips + kTwipsPerPixel, 2 * kTwipsPerPixel); }

// Images loaded from the resources once per program.
const QImage& resourceImage(const std::string& name) {
  static std::map<std::string, QImage> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, QImage(QString::fromStdString(name))).first;
  return it->second;
}

// Device pixels per logical pixel of what `p` paints on.
double ratioOf(const QPainter& p) { return p.device() ? p.device()->devicePixelRatio() : 1.0; }

// Fills the physical pixels that belong to logical rectangle `r` by the pixel rule.
void fill(QPainter& p, const QRect& r, const QColor& c) { p.fillRect(snapped(r, ratioOf(p)), c); }

// Two-pixel frame: `outerTL`/`outerBR` on the outermost ring, `innerTL`/`innerBR` just
// inside it. Bottom/right lines own the corners they share with top/left lines.
void paintBevel(QPainter& p, const QRect& r, const QColor& outerTL, const QColor& outerBR, const QColor& innerTL,
                const QColor& innerBR) {
  const int x0 = r.left(), y0 = r.top(), w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return;
  fill(p, QRect(x0, y0, w, 1), outerTL);
  fill(p, QRect(x0, y0, 1, h), outerTL);
  fill(p, QRect(x0, y0 + h - 1, w, 1), outerBR);
  fill(p, QRect(x0 + w - 1, y0, 1, h), outerBR);
  if (w <= 2 || h <= 2) return;
  fill(p, QRect(x0 + 1, y0 + 1, w - 2, 1), innerTL);
  fill(p, QRect(x0 + 1, y0 + 1, 1, h - 2), innerTL);
  fill(p, QRect(x0 + 1, y0 + h - 2, w - 2, 1), innerBR);
  fill(p, QRect(x0 + w - 2, y0 + 1, 1, h - 2), innerBR);
}

QString captionText(const std::string& caption) {
  // A two-line caption holds a single CR between its lines.
  QString s = QString::fromStdString(caption);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// A raised push button filling `r`, its caption letter centred in the form's font.
void paintBlock(QPainter& p, const Form& form, const Control& c, const QRect& r) {
  fill(p, r, toQColor(c.BackColor));
  paintBevel(p, r, kWhite, kBlack, kLight, kShadow);
  const std::string& caption = c.Caption;
  if (caption.empty()) return;
  p.setFont(toQFont(form.font()));
  p.setPen(kBlack);
  p.drawText(snapped(r, ratioOf(p)), Qt::AlignCenter, captionText(caption));
}

// A label filling `r`: its colour unless transparent, a sunken border if it has one, and
// its caption from the top, condensed to fit the width.
void paintLabel(QPainter& p, const Control& c, QRect r) {
  if (!c.transparent()) fill(p, r, toQColor(c.BackColor));
  if (c.border() == BorderStyle::FixedSingle) {
    paintBevel(p, r, kShadow, kWhite, kDarkShadow, kLight);
    r.adjust(2, 2, -2, -2);
  }
  const std::string& caption = c.Caption;
  if (caption.empty() || r.isEmpty()) return;
  int flags = Qt::AlignTop;
  switch (c.alignment()) {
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
  const QString text = captionText(caption);
  p.save();
  const QRectF box = snapped(r, ratioOf(p));
  p.setClipRect(box, Qt::IntersectClip);
  p.setFont(fittedFont(toQFont(c.font()), text, r.width()));
  p.setPen(toQColor(c.ForeColor));
  p.drawText(box, flags, text);
  p.restore();
}

void setRenderHints(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
}

// Glyphs up to this many device pixels high are drawn from the painter's glyph cache,
// which lands them on the same device pixels wherever the text stands; larger text is
// filled as outlines, whose smoothed edges can come out one shade apart when the text
// stands elsewhere (Qt's QT_MAX_CACHED_GLYPH_SIZE).
constexpr int kLargestCachedGlyph = 64;

// Whether `c` draws the same pixels wherever it stands, with more to it than a flat fill:
// such a control is drawn once per look and then copied.
bool keepsAnImage(const Form& form, const Control& c) {
  if (c.kind() == ControlKind::Block) return fontPixelSize(form.font().points) <= kLargestCachedGlyph;
  if (c.kind() != ControlKind::Label || c.transparent()) return false;
  if (c.Caption.get().empty()) return c.border() != BorderStyle::None;
  return fontPixelSize(c.font()) <= kLargestCachedGlyph;
}

// Copies the part `part` of an image of a control standing at `r`, pixel for pixel.
void copyImage(QPainter& p, const QRect& r, const QRect& part, const QImage& image) {
  p.drawImage(part.topLeft(), image, part.translated(-r.topLeft()));
}

ControlLook lookOf(const Form& form, const Control& c, const QRect& r) {
  const int ratio = 1;
  const Font& font = c.kind() == ControlKind::Block ? form.font() : c.font();
  return {c.kind(), r.width(), r.height(), ratio, c.BackColor, c.ForeColor, c.Caption, std::string(font.face),
          font.points, font.weight, c.alignment(), c.border()};
}

// Whether what `p` paints lands one logical pixel on one device pixel: ratio 1 and no
// transform. There an image of a control copies pixel for pixel to wherever the control
// stands, and a rectangle of the area clips exactly what belongs to it. At other ratios
// the pixel rule puts logical edges where whole device pixels fall, and everything is
// drawn in place.
bool onePixelPerPixel(const QPainter& p) {
  return p.device() != nullptr && p.worldTransform().isIdentity() && ratioOf(p) == 1.0;
}

void paintImage(QPainter& p, const Control& c, const QRect& r) {
  const Picture& pic = c.picture();
  const QImage* img = nullptr;
  QImage held;
  if (!pic.argb.empty()) {
    held = pictureImage(pic);
    img = &held;
  } else if (!pic.resource.empty()) {
    img = &resourceImage(pic.resource);
  }
  if (!img || img->isNull()) return;
  // A picture is a bitmap: at a whole ratio every pixel becomes a square of whole device
  // pixels; at a fractional one whole squares cannot be had, and it is drawn smoothly.
  const double ratio = ratioOf(p);
  const bool whole = ratio == static_cast<double>(static_cast<int>(ratio));
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
  p.drawImage(snapped(r, ratio), *img);
  p.restore();
}

void paintControl(QPainter& p, const Form& form, const Control& c, const QRect& r) {
  switch (c.kind()) {
    case ControlKind::Block:
      paintBlock(p, form, c, r);
      break;
    case ControlKind::Label:
      paintLabel(p, c, r);
      break;
    case ControlKind::Image:
      paintImage(p, c, r);
      break;
    case ControlKind::Timer:
      break;
  }
}

// A visible control and the pixels it covers.
struct Drawn {
  const Control* control;
  QRect rect;
};

// The background and every control of `drawn` (back to front) that touches `piece`. With
// `images` (one device pixel per logical pixel only), a control with an image kept for its
// look is copied from it, as far as it lies in the piece.
void paintPiece(QPainter& p, const Form& form, const std::vector<Drawn>& drawn, const QRect& piece,
                ControlImages* images) {
  fill(p, piece.intersected(pixelRect({0, 0, form.clientWidth(), form.clientHeight()})), toQColor(form.BackColor));
  for (const auto& [c, r] : drawn) {
    const QRect part = r.intersected(piece);
    if (part.isEmpty()) continue;
    if (images && keepsAnImage(form, *c)) {
      const ControlLook look = lookOf(form, *c, r);
      if (images->keeps(look)) {
        const QImage* image = images->find(look, [&](QImage& img) {
          QPainter ip(&img);
          setRenderHints(ip);
          paintControl(ip, form, *c, QRect(QPoint(0, 0), r.size()));
        });
        if (image) {
          copyImage(p, r, part, *image);
          continue;
        }
      }
    }
    paintControl(p, form, *c, r);
  }
}

}  // namespace

QRect pixelRect(const Rect& t) {
  const int x0 = toPixel(t.left), x1 = toPixel(t.right());
  const int y0 = toPixel(t.top), y1 = toPixel(t.bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

QRect damageRect(const Rect& t) {
  const int x0 = floorDiv(t.left, kTwipsPerPixel), x1 = ceilDiv(t.right(), kTwipsPerPixel);
  const int y0 = floorDiv(t.top, kTwipsPerPixel), y1 = ceilDiv(t.bottom(), kTwipsPerPixel);
  return QRect(x0, y0, x1 - x0, y1 - y0).adjusted(-1, -1, 1, 1);
}

QFont fittedFont(QFont f, const QString& text, int width) {
  const auto widest = [&](const QFont& font) {
    const QFontMetrics m(font);
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, m.horizontalAdvance(line));
    return w;
  };
  {
    // Text that could not be wider than the width even if every character were the face's
    // widest fits as it is, without laying it out to measure it (the clock, each second).
    const QFontMetrics m(f);
    qsizetype longest = 0, run = 0;
    bool plain = true;
    for (const QChar ch : text) {
      if (ch == QLatin1Char('\n')) {
        run = 0;
        continue;
      }
      plain = plain && ch.unicode() < 0x80 && ch.isPrint() && m.inFontUcs4(ch.unicode());
      longest = std::max(longest, ++run);
    }
    if (plain && longest * (m.maxWidth() + 1) <= width) return f;
  }
  const int natural = widest(f);
  if (natural <= width || natural <= 0) return f;
  int stretch = std::max(50, 100 * width / natural);
  f.setStretch(stretch);
  while (stretch > 50 && widest(f) > width) f.setStretch(--stretch);
  return f;
}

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

void paintForm(QPainter& p, const Form& form, const QRegion& area, ControlImages* images) {
  const QRect client = pixelRect({0, 0, form.clientWidth(), form.clientHeight()});
  const QRect bounds = area.isEmpty() ? client : area.boundingRect();
  const bool exact = onePixelPerPixel(p);
  // Where the pixel rule moves edges by part of a logical pixel, a control one pixel off
  // the area can still own device pixels inside its clip.
  const int reach = exact ? 0 : 1;
  std::vector<Drawn> drawn;
  drawn.reserve(form.paintOrder().size());
  for (const Control* c : form.paintOrder()) {
    if (!c->Visible) continue;
    const QRect r = pixelRect(c->bounds());
    const QRect near = r.adjusted(-reach, -reach, reach, reach);
    if (!r.isEmpty() && near.intersects(bounds) && (area.isEmpty() || area.intersects(near))) drawn.push_back({c, r});
  }
  p.save();
  setRenderHints(p);
  if (area.isEmpty() || !exact) {
    // Whole, or where logical rectangles do not clip to whole device pixels: in one go,
    // through the caller's clip.
    paintPiece(p, form, drawn, client, exact ? images : nullptr);
  } else {
    // Piece by piece, each clipped to its own rectangle: fills and copies then run over
    // that rectangle alone, not span by span through the clip of the whole area.
    for (const QRect& piece : area) {
      p.save();
      p.setClipRect(piece, Qt::IntersectClip);
      paintPiece(p, form, drawn, piece, images);
      p.restore();
    }
  }
  p.restore();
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
