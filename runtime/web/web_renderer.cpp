/*
 * Paints one area of a form onto a Canvas: the form's background first, then the visible controls
 * that touch the area, in paint order. Positions go through PixelGrid, so a control covers the
 * same device pixels that a pointer hits it on. The control painters draw a control whole and rely
 * on the clip set by paintForm to stay inside the area. Nothing is remembered between calls.
 */
#include "runtime/web/web_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rt::web {

namespace {

// Classic raised-button and sunken-border shades.
constexpr Colour kWhite = rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kBlack = rgb(0x00, 0x00, 0x00);
constexpr Colour kLight = rgb(0xDF, 0xDF, 0xDF);
constexpr Colour kShadow = rgb(0x80, 0x80, 0x80);
constexpr Colour kDarkShadow = rgb(0x40, 0x40, 0x40);

// The size designs give when they name no font.
constexpr double kDefaultPoints = 9;

// Two rings of `k` device pixels: `outerTL`/`outerBR` on the outer ring, `innerTL`/
// `innerBR` just inside it. Bottom and right lines own the corners they share with top
// and left lines.
void paintBevel(Canvas& c, const DeviceRect& r, int k, Colour outerTL, Colour outerBR, Colour innerTL,
                Colour innerBR) {
  if (r.empty()) return;
  const auto ring = [&](const DeviceRect& q, Colour tl, Colour br) {
    // Keeps a line within a rectangle thinner than k: with k = 2 and a height of 1, t is 1.
    const int t = std::min({k, q.w, q.h});
    c.fill({q.x, q.y, q.w, t}, tl);
    c.fill({q.x, q.y, t, q.h}, tl);
    // Drawn after the top and left lines, since the later fill wins the shared corners.
    c.fill({q.x, q.bottom() - t, q.w, t}, br);
    c.fill({q.right() - t, q.y, t, q.h}, br);
  };
  ring(r, outerTL, outerBR);
  // The inner ring needs room inside the outer one: with k = 2, a width of 4 stops here, while 5
  // leaves an inner width of 1.
  if (r.w <= 2 * k || r.h <= 2 * k) return;
  ring({r.x + k, r.y + k, r.w - 2 * k, r.h - 2 * k}, innerTL, innerBR);
}

// A two-line caption holds a single CR between its lines.
std::string captionLines(const std::string& caption) {
  std::string s;
  s.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '\r') {
      s += '\n';
      // A CR LF pair counts as one break, so "A\r\nB" gains no blank line between A and B.
      if (i + 1 < caption.size() && caption[i + 1] == '\n') ++i;
    } else {
      s += caption[i];
    }
  }
  return s;
}

// Rounds to whole design pixels before scaling, so text keeps its proportions at every ratio: 10
// points is 13 pixels, and 26 at ratio 2, where rounding last would give 27.
double devicePixelSize(const Font& f, const PixelGrid& grid) {
  return fontPixelSize(f.points > 0 ? f.points : kDefaultPoints) * grid.scale();
}

// The caption takes the form's font and is black, whatever the control's own font and ForeColor
// are.
void paintBlock(Canvas& c, const Form& form, const Control& b, const PixelGrid& grid) {
  const DeviceRect r = grid.rect(b.bounds());
  if (r.empty()) return;
  c.fill(r, b.BackColor);
  paintBevel(c, r, grid.line(), kWhite, kBlack, kLight, kShadow);
  const std::string& caption = b.Caption;
  if (caption.empty()) return;
  c.text({.box = r,
          .text = captionLines(caption),
          .pixelSize = devicePixelSize(form.font(), grid),
          .weight = form.font().weight,
          .colour = kBlack,
          .align = Alignment::Center,
          .middle = true});
}

void paintLabel(Canvas& c, const Control& l, const PixelGrid& grid) {
  DeviceRect r = grid.rect(l.bounds());
  if (r.empty()) return;
  if (!l.transparent()) c.fill(r, l.BackColor);
  if (l.border() == BorderStyle::FixedSingle) {
    const int k = grid.line();
    paintBevel(c, r, k, kShadow, kWhite, kDarkShadow, kLight);
    // Two rings of k on each side: at ratio 2, k is 2 and a 100 x 40 label keeps 92 x 32 for text.
    // A tiny label can end up negative, which empty() catches below.
    r = {r.x + 2 * k, r.y + 2 * k, r.w - 4 * k, r.h - 4 * k};
  }
  const std::string& caption = l.Caption;
  if (caption.empty() || r.empty()) return;
  // Condensing stops at half width, so a long line can still be wider than the box, and many lines
  // can run below it.
  c.clip(r);
  c.text({.box = r,
          .text = captionLines(caption),
          .pixelSize = devicePixelSize(l.font(), grid),
          .weight = l.font().weight,
          .colour = l.ForeColor,
          .align = l.alignment(),
          .middle = false,
          .condense = true});
  c.unclip();
}

void paintImage(Canvas& c, const Control& i, const PixelGrid& grid) {
  const DeviceRect r = grid.rect(i.bounds());
  if (r.empty() || i.picture().empty()) return;
  // Smoothing depends on the ratio alone: on at 1.5, off at 2.
  c.picture(r, i.picture(), !grid.wholeRatio());
}

}  // namespace

int fontPixelSize(double points) {
  const double px = points * kTwipsPerPoint / kTwipsPerPixel;
  return std::max(1, static_cast<int>(std::lround(px)));
}

// WebHost sizes the canvas and bounds its damage with this same rectangle, so host and painter
// agree on the edges.
DeviceRect clientRect(const Form& form, const PixelGrid& grid) {
  return grid.rect({0, 0, form.clientWidth(), form.clientHeight()});
}

void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, const DeviceRect& area) {
  const DeviceRect client = clientRect(form, grid);
  const DeviceRect clipped = area.intersected(client);
  // Returns before the clip is set, so clip and unclip stay paired.
  if (clipped.empty()) return;
  canvas.clip(clipped);
  canvas.fill(clipped, form.BackColor);
  for (const Control* c : form.paintOrder()) {
    // Tested in device pixels, as drawn. A rectangle of zero width can still pass, so the painters
    // check empty() themselves.
    if (!c->Visible || !grid.rect(c->bounds()).intersects(clipped)) continue;
    switch (c->kind()) {
      case ControlKind::Block:
        paintBlock(canvas, form, *c, grid);
        break;
      case ControlKind::Label:
        paintLabel(canvas, *c, grid);
        break;
      case ControlKind::Image:
        paintImage(canvas, *c, grid);
        break;
      case ControlKind::Timer:
        break;
    }
  }
  canvas.unclip();
}

}  // namespace rt::web
