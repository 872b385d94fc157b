#include <array>
#include <string>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "frame/screen_flow.h"
#include "runtime/draw/paint_form.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/qt_canvas.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"

namespace {

using rt::ControlKind;
using rt::ControlDesign;

constexpr rt::Colour kRed = 0x000000FF, kBlue = 0x00FF0000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF;
constexpr rt::Font kText{sorori::kGothic, 18, 400, 128};

// Pixel rectangles: Block1 10..49 x 10..39, Block2 30..69 x 20..49, Label4 60..99 x 40..79,
// Label1 100..159 x 10..49, Label2 100..159 x 70..109, Block3 200..239 x 10..39,
// Label5 200..259 x 100..129, Image1 300..303 x 10..13.
constexpr std::array<ControlDesign, 9> kDesign{{
    {.kind = ControlKind::Label, .name = "Label4", .left = 900, .top = 600, .width = 600, .height = 600,
     .backColor = kYellow},
    {.kind = ControlKind::Block, .name = "Block1", .left = 150, .top = 150, .width = 600, .height = 450,
     .backColor = kRed, .caption = "P"},
    {.kind = ControlKind::Block, .name = "Block2", .left = 450, .top = 300, .width = 600, .height = 450,
     .backColor = kBlue},
    {.kind = ControlKind::Label, .name = "Label1", .left = 1500, .top = 150, .width = 900, .height = 600,
     .backColor = kWhite, .caption = "ソ", .font = kText},
    {.kind = ControlKind::Label, .name = "Label2", .left = 1500, .top = 1050, .width = 900, .height = 600,
     .backColor = kYellow, .caption = "ソ", .font = kText, .transparent = true},
    {.kind = ControlKind::Block, .name = "Block3", .left = 3000, .top = 150, .width = 600, .height = 450,
     .backColor = kBlue, .visible = false},
    {.kind = ControlKind::Label, .name = "Label5", .left = 3000, .top = 1500, .width = 900, .height = 450,
     .backColor = kWhite, .caption = "0", .font = kText, .alignment = rt::Alignment::Right,
     .border = rt::BorderStyle::FixedSingle},
    {.kind = ControlKind::Image, .name = "Image1", .left = 4500, .top = 150, .width = 60, .height = 60},
    {.kind = ControlKind::Timer, .name = "Timer1", .interval = 100, .enabled = true},
}};

QRgb rgbOf(rt::Colour c) { return qRgb(static_cast<int>(rt::redOf(c)), static_cast<int>(rt::greenOf(c)),
                                       static_cast<int>(rt::blueOf(c))); }
const QRgb kBg = qRgb(0xC0, 0xFF, 0xC0);

// Pixel i (row by row) of Image1's 4 x 4 picture.
constexpr QRgb imagePixel(unsigned i) { return 0xFF000000u | (i * 16u) << 16 | (255u - i * 16u) << 8 | (i * 8u); }

// Pixels of `img` inside `r` that differ from `colour`.
int countOther(const QImage& img, const QRect& r, QRgb colour) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (img.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu);
  return n;
}

class HostRender : public ::testing::Test {
 protected:
  HostRender() {
    runtime.registerForm("test", [](rt::Runtime& r) {
      auto f = std::make_unique<rt::Form>(r, sorori::screenDesign("test", kDesign));
      rt::Picture pic;
      pic.width = pic.height = 4;
      for (unsigned i = 0; i < 16; ++i) pic.argb.push_back(imagePixel(i));
      f->control("Image1").setPicture(pic);
      return f;
    });
    form = &runtime.Load("test");
  }
  QImage render(qreal dpr = 1.0) const { return rt::qt::renderForm(*form, dpr).convertToFormat(QImage::Format_RGB32); }

  rt::Host host;
  rt::Runtime runtime{host};
  rt::Form* form = nullptr;
};

TEST_F(HostRender, ImageCoversTheClientArea) {
  const QImage img = render();
  EXPECT_EQ(img.size(), QSize(657, 477));
  EXPECT_EQ(img.pixel(656, 476), kBg);
  EXPECT_EQ(img.pixel(400, 300), kBg);
}

TEST_F(HostRender, SolidColourProbes) {
  const QImage img = render();
  struct Probe {
    int x, y;
    QRgb want;
    const char* what;
  };
  const Probe probes[] = {
      {13, 13, rgbOf(kRed), "block face is exactly BackColor"},
      {10, 10, qRgb(255, 255, 255), "outer bevel top-left white"},
      {30, 10, qRgb(255, 255, 255), "outer bevel top edge white"},
      {11, 20, qRgb(0xDF, 0xDF, 0xDF), "inner bevel left light grey"},
      {49, 39, qRgb(0, 0, 0), "outer bevel bottom-right black"},
      {49, 10, qRgb(0, 0, 0), "outer bevel right edge black to the top"},
      {48, 30, qRgb(0x80, 0x80, 0x80), "inner bevel right dark grey"},
      {30, 38, qRgb(0x80, 0x80, 0x80), "inner bevel bottom dark grey"},
      {40, 30, rgbOf(kRed), "earlier block lies on the later one"},
      {60, 30, rgbOf(kBlue), "later block where the earlier does not reach"},
      {65, 45, rgbOf(kBlue), "block above a label earlier in the design"},
      {80, 60, rgbOf(kYellow), "opaque label fills its BackColor"},
      {158, 48, rgbOf(kWhite), "opaque label corner"},
      {158, 108, kBg, "transparent label leaves the background"},
      {220, 25, kBg, "hidden block is not drawn"},
      {200, 100, qRgb(0x80, 0x80, 0x80), "sunken border outer top-left grey"},
      {259, 129, qRgb(255, 255, 255), "sunken border outer bottom-right white"},
      {201, 110, qRgb(0x40, 0x40, 0x40), "sunken border inner left dark"},
      {258, 128, qRgb(0xDF, 0xDF, 0xDF), "sunken border inner bottom-right light"},
      {205, 125, rgbOf(kWhite), "bordered label face"},
      {300, 10, qRgb(0, 255, 0), "image pixel (0,0)"},
      {303, 13, qRgb(240, 15, 120), "image pixel (3,3)"},
      {301, 12, qRgb(144, 111, 72), "image pixel (1,2)"},
  };
  for (const Probe& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.what << " at (" << p.x << "," << p.y << ")";
}

TEST_F(HostRender, TextIsDrawnInsideItsBox) {
  const QImage img = render();
  // Block caption "P" in the middle of Block1's face, black on red.
  EXPECT_GT(countOther(img, QRect(20, 15, 20, 20), rgbOf(kRed)), 5);
  // The glyph of the opaque label sits at its top left, the rest of the box stays white.
  EXPECT_GT(countOther(img, QRect(100, 10, 30, 30), rgbOf(kWhite)), 10);
  EXPECT_EQ(countOther(img, QRect(140, 40, 20, 10), rgbOf(kWhite)), 0);
  // The transparent label still shows its text, in black.
  EXPECT_GT(countOther(img, QRect(100, 70, 30, 30), kBg), 10);
  // Right alignment: the digit lies against the right of the bordered box.
  EXPECT_EQ(countOther(img, QRect(203, 103, 30, 24), rgbOf(kWhite)), 0);
  EXPECT_GT(countOther(img, QRect(240, 103, 17, 24), rgbOf(kWhite)), 5);
}

TEST_F(HostRender, ChangesShowInTheNextRender) {
  form->control("Block1").Visible = false;
  form->control("Block3").Visible = true;
  form->control("Label4").BackColor = kWhite;
  const QImage img = render();
  EXPECT_EQ(img.pixel(13, 13), kBg);
  EXPECT_EQ(img.pixel(220, 25), rgbOf(kBlue));
  EXPECT_EQ(img.pixel(80, 60), rgbOf(kWhite));
  EXPECT_EQ(img.pixel(40, 30), rgbOf(kBlue));
}

TEST_F(HostRender, DevicePixelRatioTwoDoublesEveryPixelAndKeepsTheDesign) {
  const QImage one = render(1.0);
  const QImage two = render(2.0);
  ASSERT_EQ(two.size(), QSize(2 * 657, 2 * 477));
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
  // Solid areas and bevels: logical pixel (x, y) covers device pixels 2x-1..2x (the pixel
  // rule: device pixel p belongs to logical pixel round(p / 2), halves up, the way the
  // window system reports pointer positions).
  const QPoint spots[] = {{13, 13}, {10, 10}, {11, 20}, {49, 39}, {48, 30}, {40, 30}, {65, 45}, {80, 60},
                          {158, 108}, {220, 25}, {200, 100}, {201, 110}, {300, 10}, {656, 476}};
  for (const QPoint s : spots) {
    for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
      EXPECT_EQ(two.pixel(2 * s.x() - 1 + d.x(), 2 * s.y() - 1 + d.y()), one.pixel(s)) << s.x() << "," << s.y();
    }
  }
  // Text is drawn at the doubled resolution, not scaled up: some device pixel pair
  // inside the glyph differs (a 1x image blown up would repeat every pixel).
  bool finer = false;
  for (int y = 20; y < 80 && !finer; ++y)
    for (int x = 200; x < 260 && !finer; x += 2) finer = two.pixel(x, y) != two.pixel(x + 1, y);
  EXPECT_TRUE(finer);
}

TEST(HostGeometry, PixelEdgesRoundToNearestAndNeighboursMeet) {
  struct Row {
    rt::Rect twips;
    QRect pixels;
  };
  const Row rows[] = {
      {{0, 0, 9855, 7155}, QRect(0, 0, 657, 477)},
      {{7, 0, 15, 15}, QRect(0, 0, 1, 1)},     // 0.47 .. 1.47
      {{8, 0, 15, 15}, QRect(1, 0, 1, 1)},     // 0.53 .. 1.53
      {{-8, 0, 15, 15}, QRect(-1, 0, 1, 1)},   // -0.53 .. 0.47
      {{3000, 480, 200, 1335}, QRect(200, 32, 13, 89)},  // 200 .. 213.3, 32 .. 121
      {{3002, 480, 200, 1335}, QRect(200, 32, 13, 89)},
      {{3008, 480, 200, 1335}, QRect(201, 32, 13, 89)},
      {{-840, 0, 15, 15}, QRect(-56, 0, 1, 1)},
  };
  for (const Row& r : rows) EXPECT_EQ(rt::qt::pixelRect(r.twips), r.pixels) << r.twips.left << "," << r.twips.width;
  // Neighbours sharing an edge at any twip share the pixel edge.
  for (int edge = -30; edge <= 30; ++edge) {
    const QRect a = rt::qt::pixelRect({edge - 100, 0, 100, 15});
    const QRect b = rt::qt::pixelRect({edge, 0, 77, 15});
    EXPECT_EQ(a.left() + a.width(), b.left()) << edge;
  }
}

TEST(HostGeometry, DamageCoversTheDrawnPixelsWithAMargin) {
  for (const rt::Rect t : {rt::Rect{3000, 480, 200, 1335}, rt::Rect{-8, 7, 15, 16}, rt::Rect{4560, 5160, 255, 735}}) {
    const QRect drawn = rt::qt::pixelRect(t);
    const QRect d = rt::qt::damageRect(t);
    EXPECT_TRUE(d.contains(drawn.adjusted(-1, -1, 1, 1))) << t.left;
    EXPECT_LE(d.width(), drawn.width() + 4);
    EXPECT_LE(d.height(), drawn.height() + 4);
  }
}

}  // namespace

namespace {

// The font the renderer draws `text` in (lines between '\n') in a box `width` pixels wide
// with the font `f`, condensed by the one rule (rt::draw::fittingStretch) on the window's
// canvas.
QFont fittedFont(const rt::Font& f, const QString& text, int width) {
  QImage img(1, 1, QImage::Format_RGB32);
  QPainter p(&img);
  rt::qt::QtCanvas canvas(p);
  const std::string utf8 = text.toStdString();
  const rt::draw::TextRun run{.box = {0, 0, width, 100}, .text = utf8, .face = f.face,
                              .pixelSize = double(rt::draw::fontPixelSize(f)), .weight = f.weight};
  QFont font = rt::qt::toQFont(f);
  if (const int stretch = rt::draw::fittingStretch(canvas, run); stretch != 100) font.setStretch(stretch);
  return font;
}

TEST(HostText, LinesWiderThanTheirBoxAreCondensedToFit) {
  struct Row {
    const char* text;
    double points;
    int width;  // pixels of the box
  };
  for (const Row r : {Row{"NO", 48, 89}, Row{"CONTINUE?", 48, 353}, Row{"GAME OVER", 48, 369}, Row{"YES", 48, 113},
                      Row{"Ｅマークをクリックすると\nゲームクリアです", 20.25, 200}}) {
    const rt::Font design{sorori::kGothic, r.points, 400, 128};
    const QFont big = rt::qt::toQFont(design);
    const QString text = QString::fromUtf8(r.text);
    const QFont fitted = fittedFont(design, text, r.width);
    const QFontMetrics natural(big), m(fitted);
    bool fitsAlready = true;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      EXPECT_LE(m.horizontalAdvance(line), r.width) << r.text;
      fitsAlready = fitsAlready && natural.horizontalAdvance(line) <= r.width;
    }
    // Text that fits keeps its natural width.
    if (fitsAlready) {
      EXPECT_EQ(m.horizontalAdvance(text), natural.horizontalAdvance(text)) << r.text;
    }
    EXPECT_EQ(fitted.pixelSize(), big.pixelSize()) << r.text;
  }
}

// Plain text is left unmeasured where even a run of the face's widest character would fit;
// that holds only if no character is wider than that: every printable ASCII character, as
// long a run as fits so, at the sizes the screens use, must measure within the box, and a
// box one pixel narrower than the text condenses it.
TEST(HostText, PlainTextLeftUnmeasuredReallyFits) {
  for (const double points : {9.0, 12.0, 14.25, 20.25, 26.25, 48.0}) {
    const rt::Font design{sorori::kGothic, points, 400, 128};
    const QFont f = rt::qt::toQFont(design);
    const QFontMetrics m(f);
    for (char c = 0x20; c < 0x7F; ++c) {
      for (const int run : {1, 2, 5}) {
        const QString text(run, QLatin1Char(c));
        const int box = run * (m.maxWidth() + 1);
        EXPECT_LE(m.horizontalAdvance(text), box) << points << " pt, " << run << " x '" << c << "'";
        EXPECT_EQ(QFontMetrics(fittedFont(design, text, box)).horizontalAdvance(text), m.horizontalAdvance(text));
        const int natural = m.horizontalAdvance(text);
        if (natural > 1) {
          EXPECT_LT(QFontMetrics(fittedFont(design, text, natural - 1)).horizontalAdvance(text), natural)
              << points << " pt, " << run << " x '" << c << "'";
        }
      }
    }
  }
}

// "NO" of the game-over screen: its box is narrower than the text in the stand-in face.
constexpr std::array<ControlDesign, 1> kNarrow{{
    {.kind = ControlKind::Label, .name = "Label4", .left = 4200, .top = 5400, .width = 1335, .height = 975,
     .backColor = 0x00C0FFC0, .caption = "NO", .font = {sorori::kGothic, 48, 400, 128}},
}};

TEST(HostText, ANarrowBoxShowsTheWholeLastLetter) {
  rt::Host host;
  rt::Runtime runtime(host);
  runtime.registerForm("narrow", [](rt::Runtime& r) {
    return std::make_unique<rt::Form>(r, sorori::screenDesign("narrow", kNarrow));
  });
  const QImage img = rt::qt::renderForm(runtime.Load("narrow")).convertToFormat(QImage::Format_RGB32);
  const QRect box = rt::qt::pixelRect({4200, 5400, 1335, 975});  // 280..368 x 360..424
  int rightmostInk = -1;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (qGray(img.pixel(x, y)) < 100) rightmostInk = std::max(rightmostInk, x);
    }
  }
  // The "O" ends before the box edge (a cut-off letter would run into it) and the text
  // still fills most of the box.
  EXPECT_LT(rightmostInk, box.right());
  EXPECT_GT(rightmostInk, box.left() + box.width() * 3 / 4);
}

}  // namespace

namespace {

// The pointers drawn over a form by the one renderer: the arrow with its tip on the
// pointer's point, opaque or (a ghost) half through, within its own area, at every ratio.
TEST_F(HostRender, PointersAreDrawnOverTheFormWithTheirTipOnTheirPoint) {
  const rt::Point watched{1000, 700};  // over the yellow Label4
  const rt::Point ghost{2000, 1200};   // over the white Label1 and the background below it
  rt::DrawnPointers pointers;
  pointers.place(rt::PointerLook::Watched, watched);
  pointers.place(rt::PointerLook::Ghost, ghost);
  for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
    const QImage plain = render(ratio);
    QImage img = rt::qt::renderForm(*form, ratio);
    {
      QPainter p(&img);
      rt::qt::paintForm(p, *form, QRegion(), nullptr, &pointers);
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    const rt::draw::PixelGrid grid(ratio, rt::draw::PixelPoints::DesignPixels);
    // The device pixel standing for a design pixel (dx, dy) from the tip's.
    const auto at = [&](const rt::Point& tip, int dx, int dy) {
      const rt::draw::DeviceRect d = grid.rect({tip.x / 15 * 15 + dx * 15 + 7, tip.y / 15 * 15 + dy * 15 + 7, 1, 1});
      return QPoint(d.x, d.y);
    };
    EXPECT_LT(qGray(img.pixel(at(watched, 0, 0))), 64) << ratio << ": the tip is the outline's";
    EXPECT_EQ(img.pixel(at(watched, 3, 9)), qRgb(255, 255, 255)) << ratio << ": white inside";
    EXPECT_EQ(img.pixel(at(watched, 11, 3)), plain.pixel(at(watched, 11, 3))) << ratio << ": right of the arrow";
    const QColor under(plain.pixel(at(ghost, 3, 9))), drawn(img.pixel(at(ghost, 3, 9)));
    EXPECT_NEAR(drawn.red(), (under.red() + 255) / 2.0, 1) << ratio << ": a ghost is half through";
    EXPECT_NEAR(drawn.blue(), (under.blue() + 255) / 2.0, 1) << ratio;
    // Nothing outside the arrows' areas changes.
    const rt::draw::DeviceRect areas[] = {grid.rect(rt::pointerArea(watched)), grid.rect(rt::pointerArea(ghost))};
    int outside = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const bool in = areas[0].contains(x, y) || areas[1].contains(x, y);
        if (img.pixel(x, y) != plain.pixel(x, y)) ++(in ? inside : outside);
      }
    }
    EXPECT_EQ(outside, 0) << ratio;
    // Two arrows of about 100 design pixels each.
    EXPECT_GT(inside, 150 * ratio * ratio) << ratio;
  }
}

}  // namespace
