/*
 * Paints a form by listing the visible controls that touch the given area, then, for one clip
 * rectangle at a time, filling the background, drawing the listed controls back to front and
 * laying the pointers on top. A Drawing wraps each control and picks the painter for its kind. A
 * canvas that keeps looks is offered suitable controls first, and what it declines is drawn in
 * place. The painters use the rectangle they are handed, not the control's own bounds, because the
 * canvas may run them elsewhere to make its image.
 */
#include "runtime/draw/paint_form.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/draw/paint_pointer.h"

namespace rt::draw {

namespace {

// Classic raised-button and sunken-border shades.
constexpr Colour kWhite = rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kBlack = rgb(0x00, 0x00, 0x00);
constexpr Colour kLight = rgb(0xDF, 0xDF, 0xDF);
constexpr Colour kShadow = rgb(0x80, 0x80, 0x80);
constexpr Colour kDarkShadow = rgb(0x40, 0x40, 0x40);

// The size designs give when they name no font.
constexpr double kDefaultPoints = 9;

// A caption is condensed to fit its label as far as half its width, no further.
constexpr int kNarrowestStretch = 50;

// One ring of lines one design pixel wide just inside `q`: `tl` above and left, `br`
// below and right. Bottom and right lines own the corners they share with top and left
// lines.
void paintRing(Canvas& c, const PixelGrid& grid, const DeviceRect& q, Colour tl, Colour br) {
  // The sides are measured separately because at a fractional ratio they can differ: at 1.5, one
  // line may be 1 device pixel thick and another 2. The last two fills must stay last, as they
  // overpaint the shared corners.
  const PixelGrid::Sides s = grid.lines(q);
  c.fill({q.x, q.y, q.w, s.top}, tl);
  c.fill({q.x, q.y, s.left, q.h}, tl);
  c.fill({q.x, q.bottom() - s.bottom, q.w, s.bottom}, br);
  c.fill({q.right() - s.right, q.y, s.right, q.h}, br);
}

// Two rings: `outerTL`/`outerBR` on the outer one, `innerTL`/`innerBR` just inside it,
// where there is room for it.
void paintBevel(Canvas& c, const PixelGrid& grid, const DeviceRect& r, Colour outerTL, Colour outerBR,
                Colour innerTL, Colour innerBR) {
  if (r.empty()) return;
  paintRing(c, grid, r, outerTL, outerBR);
  const DeviceRect inner = grid.inset(r, 1);
  if (inner.empty()) return;
  paintRing(c, grid, inner, innerTL, innerBR);
}

// A two-line caption holds a single CR between its lines.
std::string captionLines(const std::string& caption) {
  std::string s;
  s.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // CR LF counts as one break, so "A\r\nB" and "A\rB" both give "A\nB". A lone line feed is
    // copied as it is.
    if (caption[i] == '\r') {
      s += '\n';
      if (i + 1 < caption.size() && caption[i + 1] == '\n') ++i;
    } else {
      s += caption[i];
    }
  }
  return s;
}

double devicePixelSize(const Font& f, const PixelGrid& grid) {
  // The size is rounded in design pixels before scaling: 10 points make 13 design pixels, so 19.5
  // device pixels at scale 1.5, not 20.
  return fontPixelSize(f.points > 0 ? f.points : kDefaultPoints) * grid.scale();
}

void paintBlock(Canvas& c, const Form& form, const Control& b, const PixelGrid& grid, const DeviceRect& r) {
  c.fill(r, b.BackColor);
  paintBevel(c, grid, r, kWhite, kBlack, kLight, kShadow);
  const std::string& caption = b.Caption;
  if (caption.empty()) return;
  // The caption is black and in the form's font, whatever ForeColor and font the control holds.
  // Unlike a label's, it is neither clipped nor condensed here.
  c.text({.box = r,
          .text = captionLines(caption),
          .face = form.font().face,
          .pixelSize = devicePixelSize(form.font(), grid),
          .weight = form.font().weight,
          .colour = kBlack,
          .align = Alignment::Center,
          .middle = true});
}

void paintLabel(Canvas& c, const Control& l, const PixelGrid& grid, DeviceRect r) {
  if (!l.transparent()) c.fill(r, l.BackColor);
  if (l.border() == BorderStyle::FixedSingle) {
    paintBevel(c, grid, r, kShadow, kWhite, kDarkShadow, kLight);
    // Two design pixels, one for each ring of the bevel, so the text and its clip stay off the
    // border.
    r = grid.inset(r, 2);
  }
  const std::string& caption = l.Caption;
  // Leaving before the clip keeps clip and unclip paired. A label too small for its border ends
  // here too.
  if (caption.empty() || r.empty()) return;
  c.clip(r);
  TextRun run{.box = r,
              .text = captionLines(caption),
              .face = l.font().face,
              .pixelSize = devicePixelSize(l.font(), grid),
              .weight = l.font().weight,
              .colour = l.ForeColor,
              .align = l.alignment(),
              .middle = false};
  run.stretch = fittingStretch(c, run);
  c.text(run);
  c.unclip();
}

void paintImage(Canvas& c, const Control& i, const PixelGrid& grid, const DeviceRect& r) {
  if (i.picture().empty()) return;
  c.picture(r, i.picture(), !grid.wholeRatio());
}

// One control, standing at `r` (device pixels).
class Drawing final : public ControlDrawing {
 public:
  Drawing(const Form& form, const Control& control, const PixelGrid& grid)
      : form_(form), control_(control), grid_(grid) {}

  void draw(Canvas& c, const DeviceRect& r) const override {
    if (r.empty()) return;
    switch (control_.kind()) {
      case ControlKind::Block:
        paintBlock(c, form_, control_, grid_, r);
        break;
      case ControlKind::Label:
        paintLabel(c, control_, grid_, r);
        break;
      case ControlKind::Image:
        paintImage(c, control_, grid_, r);
        break;
      case ControlKind::Timer:
        break;
    }
  }

 private:
  // References, not copies: a Drawing must not outlive the paint call that made it.
  const Form& form_;
  const Control& control_;
  const PixelGrid& grid_;
};

// Whether `c` draws the same pixels wherever it stands, with more to it than a flat fill.
bool hasALook(const Control& c) {
  if (c.kind() == ControlKind::Block) return true;
  // What a transparent label shows depends on what lies beneath it, so an image of it could not be
  // reused elsewhere.
  if (c.kind() != ControlKind::Label || c.transparent()) return false;
  return !c.Caption.get().empty() || c.border() != BorderStyle::None;
}

ControlLook lookOf(const Form& form, const Control& c, const PixelGrid& grid, const DeviceRect& r) {
  // Must be the same choice of font as the painters make. Anything new that they read from a block
  // or label has to enter the look as well, or a stale image could be copied. The values below
  // follow the field order of ControlLook; swapping two of the same type would still compile.
  const Font& font = c.kind() == ControlKind::Block ? form.font() : c.font();
  return {c.kind(), r.w, r.h, grid.line(), c.BackColor, c.ForeColor, c.Caption, std::string(font.face),
          font.points, font.weight, c.alignment(), c.border()};
}

}  // namespace

int fittingStretch(Canvas& canvas, const TextRun& run) {
  const TextFit natural = canvas.measure(run, 100);
  if (natural.widest <= natural.room || natural.widest <= 0) return 100;
  // A first guess that takes width as proportional to stretch: a line of 120 in a room of 100
  // gives 83. The loop then measures again and steps down while the text is still too wide. A line
  // of 100 in a room of 40 stops at 50 and still sticks out, which is why paintLabel clips.
  int stretch = std::max(kNarrowestStretch, static_cast<int>(std::floor(100 * natural.room / natural.widest)));
  while (stretch > kNarrowestStretch && canvas.measure(run, stretch).widest > natural.room) --stretch;
  return stretch;
}

int fontPixelSize(double points) {
  const double px = points * kTwipsPerPoint / kTwipsPerPixel;
  return std::max(1, static_cast<int>(std::lround(px)));
}

int fontPixelSize(const Font& font) { return fontPixelSize(font.points > 0 ? font.points : kDefaultPoints); }

DeviceRect clientRect(const Form& form, const PixelGrid& grid) {
  return grid.rect({0, 0, form.clientWidth(), form.clientHeight()});
}

void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, const DeviceRect& area,
               const DrawnPointers& pointers) {
  paintForm(canvas, form, grid, std::span<const DeviceRect>(&area, 1), Pieces::Each, pointers);
}

void paintForm(Canvas& canvas, const Form& form, const PixelGrid& grid, std::span<const DeviceRect> area,
               Pieces pieces, const DrawnPointers& pointers) {
  DeviceRect bounds;
  for (const DeviceRect& piece : area) bounds = bounds.united(piece);
  if (bounds.empty()) return;
  // The visible controls that touch the area, and where they stand.
  struct Drawn {
    const Control* control;
    DeviceRect rect;
  };
  std::vector<Drawn> drawn;
  drawn.reserve(form.paintOrder().size());
  for (const Control* c : form.paintOrder()) {
    if (!c->Visible) continue;
    const DeviceRect r = grid.rect(c->bounds());
    if (!r.intersects(bounds)) continue;
    // With a single rectangle the bounds test has already answered. With several, this drops
    // controls that lie in the gaps between them.
    if (area.size() == 1 || std::any_of(area.begin(), area.end(), [&](const DeviceRect& p) { return p.intersects(r); }))
      drawn.push_back({c, r});
  }
  const DeviceRect client = clientRect(form, grid);
  const bool looks = canvas.keepsLooks();
  const auto paint = [&](const DeviceRect& clip) {
    canvas.clip(clip);
    const DeviceRect background = clip.intersected(client);
    if (!background.empty()) canvas.fill(background, form.BackColor);
    for (const auto& [c, r] : drawn) {
      if (!r.intersects(clip)) continue;
      const Drawing drawing(form, *c, grid);
      // The look, with its string copies, is built only once the two cheaper tests pass.
      if (looks && hasALook(*c) && canvas.copyLook(lookOf(form, *c, grid, r), r, drawing)) continue;
      drawing.draw(canvas, r);
    }
    paintPointers(canvas, grid, pointers, clip);
    canvas.unclip();
  };
  if (pieces == Pieces::Together) {
    // The background fill covers the gaps between pieces, but controls standing wholly in a gap
    // are not in the list. With pieces at x 0–10 and 90–100, a control at 40–60 would be painted
    // over, so the canvas must already be clipped to the pieces.
    paint(bounds);
  } else {
    for (const DeviceRect& piece : area) {
      if (!piece.empty()) paint(piece);
    }
  }
}

}  // namespace rt::draw
