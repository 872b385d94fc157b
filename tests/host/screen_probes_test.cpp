// Pixel probes of the five screens as the Qt host draws them into its window. Every
// probe spot is worked out from the loaded form's own controls (their rectangles, the
// stacking the hit test reports, their colours), so the probes follow the designs.
//
// Set SORORI_PROBE_PNG_DIR to a folder to keep every grabbed window as a PNG there.

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"

namespace {

using rt::Control;
using rt::ControlKind;
using rt::kTwipsPerPixel;

constexpr QRgb kLightGreen = 0xFFC0FFC0;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kPureRed = 0xFFFF0000;

QRgb rgbOf(rt::Colour c) { return rt::qt::toQColor(c).rgb(); }

// Text is black on light backgrounds; its smoothed edges are lighter, its strokes dark.
bool dark(QRgb p) { return qGray(p) < 128; }

const QRect kClient(0, 0, 657, 477);

QRect drawn(const Control& c) { return rt::qt::pixelRect(c.bounds()); }

// Dark pixels of `img` inside `r` (clipped to the image).
std::vector<QPoint> darkPixels(const QImage& img, const QRect& r) {
  std::vector<QPoint> out;
  const QRect in = r.intersected(img.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      if (dark(img.pixel(x, y))) out.emplace_back(x, y);
  return out;
}

QRect boundingBox(const std::vector<QPoint>& points) {
  QRect box;
  for (const QPoint p : points) box |= QRect(p, QSize(1, 1));
  return box;
}

// Dark pixels anywhere in the image outside every one of `boxes`.
std::vector<QPoint> darkOutside(const QImage& img, const std::vector<QRect>& boxes) {
  std::vector<QPoint> out;
  for (const QPoint p : darkPixels(img, img.rect())) {
    if (std::none_of(boxes.begin(), boxes.end(), [&](const QRect& b) { return b.contains(p); })) out.push_back(p);
  }
  return out;
}

std::string at(const QPoint p) { return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")"; }

// The whole 15 x 15 twip square of pixel `p` belongs to `c`: the hit test finds `c` at
// all four corners. Nothing above `c` reaches into such a pixel, also after rounding.
bool owns(const rt::Form& form, const Control& c, QPoint p) {
  const int x = p.x() * kTwipsPerPixel, y = p.y() * kTwipsPerPixel, e = kTwipsPerPixel - 1;
  for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{e, 0}, std::pair{0, e}, std::pair{e, e}}) {
    if (form.hitTest(x + dx, y + dy) != &c) return false;
  }
  return true;
}

// Pixels of a block's face where its colour alone shows: owned by the block and at least
// three pixels in from its drawn edges (the bevel is two). A block with a caption letter
// is probed only in the corners of that inner face, away from the letter.
std::vector<QPoint> faceProbes(const rt::Form& form, const Control& block) {
  const QRect face = drawn(block).adjusted(3, 3, -3, -3);
  std::vector<QPoint> out;
  const bool lettered = !block.Caption.get().empty();
  for (int y = face.top(); y <= face.bottom(); ++y) {
    for (int x = face.left(); x <= face.right(); ++x) {
      const QPoint p(x, y);
      if (!kClient.contains(p)) continue;
      const bool nearCornerX = x <= face.left() + 1 || x >= face.right() - 1;
      const bool nearCornerY = y <= face.top() + 1 || y >= face.bottom() - 1;
      if (lettered && !(nearCornerX && nearCornerY)) continue;
      if (owns(form, block, p)) out.push_back(p);
    }
  }
  return out;
}

// Pixels of a label wholly its own by the hit test.
std::vector<QPoint> freePixels(const rt::Form& form, const Control& label) {
  std::vector<QPoint> out;
  const QRect r = drawn(label).intersected(kClient);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (owns(form, label, {x, y})) out.emplace_back(x, y);
  return out;
}

// The program's screens on the Qt host, on a clock the test steps: the host is not
// attached, so only runtime.runFor moves time, and input goes straight to the runtime.
class ScreenProbes : public ::testing::Test {
 protected:
  ScreenProbes() = default;
  ~ScreenProbes() override {
    if (!runtime.ended()) runtime.End();
  }

  rt::Form& open(std::string_view name) {
    rt::Form& f = runtime.Load(name);
    runtime.Show(f);
    return f;
  }

  // The window as it paints itself.
  QImage grab(const std::string& tag) const {
    QImage img = host.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QByteArray dir = qgetenv("SORORI_PROBE_PNG_DIR");
    if (!dir.isEmpty()) img.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(tag) + ".png");
    return img;
  }

  void moveOnto(const Control& c) {
    const rt::Rect b = c.bounds();
    runtime.mouseMove(b.left + b.width / 2, b.top + b.height / 2);
  }

  void clickOn(const Control& c) {
    moveOnto(c);
    runtime.mousePress();
    runtime.mouseRelease();
  }

  rt::qt::QtHost host;
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

// ---------------------------------------------------------------- the course

TEST_F(ScreenProbes, CourseBlocksShowTheirColourWhereverTheyAreOnTop) {
  rt::Form& course = open(sorori::kCourseScreen);
  const QImage img = grab("course");
  ASSERT_EQ(img.size(), kClient.size());

  std::vector<const Control*> faceless;
  int probed = 0;
  for (const auto& c : course.controls()) {
    if (c->kind() != ControlKind::Block || !c->Visible) continue;
    const std::vector<QPoint> probes = faceProbes(course, *c);
    if (probes.empty()) {
      faceless.push_back(c.get());
      continue;
    }
    ++probed;
    const QRgb want = rgbOf(c->BackColor.get());
    int wrong = 0;
    QPoint first;
    for (const QPoint p : probes) {
      if (img.pixel(p) != want && wrong++ == 0) first = p;
    }
    EXPECT_EQ(wrong, 0) << c->displayName() << ": " << wrong << " of " << probes.size()
                        << " face pixels are not its BackColor, first at " << at(first) << " = " << std::hex
                        << img.pixel(first);
  }
  EXPECT_GT(probed, 60);

  // A block without a face pixel of its own is either beyond the client area (all but a
  // strip one pixel wide at most) or a wall lying wholly under a gate.
  std::set<std::string> outside, covered;
  for (const Control* c : faceless) {
    const rt::Rect b = c->bounds();
    const rt::Rect in{std::max(b.left, 0), std::max(b.top, 0),
                      std::min(b.right(), course.clientWidth()) - std::max(b.left, 0),
                      std::min(b.bottom(), course.clientHeight()) - std::max(b.top, 0)};
    if (in.empty() || in.width <= kTwipsPerPixel || in.height <= kTwipsPerPixel) {
      outside.insert(c->displayName());
      continue;
    }
    const Control* cover = nullptr;
    for (const auto& above : course.controls()) {
      if (above.get() == c) break;  // only blocks earlier in the design lie on top
      const rt::Rect a = above->bounds();
      if (above->kind() == ControlKind::Block && above->Visible && a.left <= b.left && a.top <= b.top &&
          a.right() >= b.right() && a.bottom() >= b.bottom()) {
        cover = above.get();
        break;
      }
    }
    ASSERT_NE(cover, nullptr) << c->displayName() << " has no face pixel but is not wholly covered";
    EXPECT_EQ(c->name(), "Command1") << c->displayName() << " is not a wall";
    EXPECT_TRUE(cover->name() == "Command4" || cover->name() == "Command5" || cover->name() == "Command9")
        << c->displayName() << " lies under " << cover->displayName() << ", not a gate";
    covered.insert(c->displayName());
  }
  EXPECT_EQ(outside, (std::set<std::string>{"Command21", "Command1(0)"}));
  EXPECT_EQ(covered, (std::set<std::string>{"Command1(40)", "Command1(43)", "Command1(47)"}));
}

TEST_F(ScreenProbes, CourseZonesAreUnseenAndTheTimeBoxReadsZeroAtItsRight) {
  rt::Form& course = open(sorori::kCourseScreen);
  const QImage img = grab("course");
  ASSERT_EQ(img.size(), kClient.size());

  int zones = 0;
  for (const auto& c : course.controls()) {
    if (c->kind() != ControlKind::Label || c->BackColor.get() != course.BackColor.get() || !c->Caption.get().empty()) continue;
    ++zones;
    const std::vector<QPoint> free = freePixels(course, *c);
    ASSERT_FALSE(free.empty()) << c->displayName() << " has no free pixel";
    int wrong = 0;
    QPoint first;
    for (const QPoint p : free) {
      if (img.pixel(p) != kLightGreen && wrong++ == 0) first = p;
    }
    EXPECT_EQ(wrong, 0) << c->displayName() << ": " << wrong << " of " << free.size()
                        << " free pixels are not light green, first at " << at(first);
  }
  EXPECT_EQ(zones, 15);

  // TIME box: white inside its sunken border, the "0" against the right edge.
  const Control& box = course.control("Label8");
  const QRect inner = drawn(box).adjusted(3, 3, -3, -3);
  const std::vector<QPoint> ink = darkPixels(img, inner);
  ASSERT_FALSE(ink.empty()) << "no digit in the TIME box";
  const QRect digit = boundingBox(ink);
  EXPECT_GE(digit.right(), inner.right() - 3) << "digit ends at " << digit.right() << ", box at " << inner.right();
  EXPECT_LT(digit.width(), inner.width() / 4) << "one digit only";
  const QRect leftPart(inner.left(), inner.top(), digit.left() - 1 - inner.left(), inner.height());
  for (int y = leftPart.top(); y <= leftPart.bottom(); ++y)
    for (int x = leftPart.left(); x <= leftPart.right(); ++x)
      ASSERT_EQ(img.pixel(x, y), kWhite) << "TIME box not white at " << at({x, y});
}

// ---------------------------------------------------------------- the title

TEST_F(ScreenProbes, TitleTextStaysInItsBoxesAndTheTitleComesToRestInItsBox) {
  rt::Form& title = open(sorori::kTitleScreen);
  const auto labels = [&] {
    std::vector<const Control*> out;
    for (const auto& c : title.controls())
      if (c->kind() == ControlKind::Label) out.push_back(c.get());
    return out;
  }();
  ASSERT_EQ(labels.size(), 3u);
  const auto boxes = [&] {
    std::vector<QRect> out;
    for (const Control* c : labels) out.push_back(drawn(*c));
    return out;
  };
  const Control& sliding = title.control("Label2");

  const QImage atLoad = grab("title-load");
  for (const Control* c : labels) {
    if (c == &sliding) continue;
    EXPECT_FALSE(darkPixels(atLoad, drawn(*c)).empty()) << c->displayName() << " shows no text";
  }
  const std::vector<QPoint> stray = darkOutside(atLoad, boxes());
  EXPECT_TRUE(stray.empty()) << stray.size() << " dark pixels outside the boxes, first at " << at(stray.front());

  // Let the title slide until its place no longer changes.
  for (int i = 0, last = sliding.Left.get() - 1; i < 100 && last != sliding.Left.get(); ++i) {
    last = sliding.Left.get();
    runtime.runFor(100);
  }
  ASSERT_GT(sliding.Left.get(), 0);
  const QImage atRest = grab("title-rest");
  for (const Control* c : labels) {
    EXPECT_FALSE(darkPixels(atRest, drawn(*c)).empty()) << c->displayName() << " shows no text at rest";
  }
  const std::vector<QPoint> strayAtRest = darkOutside(atRest, boxes());
  EXPECT_TRUE(strayAtRest.empty()) << strayAtRest.size() << " dark pixels outside the boxes, first at "
                                   << at(strayAtRest.front());
  // Left-aligned and wholly inside: the text begins near the box's left edge and ends
  // before its right edge.
  const QRect box = drawn(sliding);
  const QRect text = boundingBox(darkPixels(atRest, box));
  EXPECT_LE(text.left(), box.left() + 8) << "title text starts at " << text.left() << ", box at " << box.left();
  EXPECT_LT(text.right(), box.right());
  EXPECT_GT(text.width(), box.width() / 2);
}

// ---------------------------------------------------------------- game over

TEST_F(ScreenProbes, GameOverShowsTheArrowOfTheChoiceUnderTheCursor) {
  rt::Form& over = open(sorori::kGameOverScreen);
  const Control& yes = over.control("Label3");
  const Control& no = over.control("Label4");
  const Control& yesArrow = over.control("Label5");
  const Control& noArrow = over.control("Label6");

  const QImage atLoad = grab("gameover-load");
  int shown = 0;
  for (const auto& c : over.controls()) {
    if (c->kind() != ControlKind::Label) continue;
    const std::size_t ink = darkPixels(atLoad, drawn(*c)).size();
    if (c->Visible) {
      ++shown;
      EXPECT_GT(ink, 0u) << c->displayName() << " shows no text";
    } else {
      EXPECT_EQ(ink, 0u) << c->displayName() << " is hidden but shows text";
    }
  }
  EXPECT_EQ(shown, 4);

  struct Step {
    const Control* over;  // null: bare background
    bool yesArrowInk, noArrowInk;
    const char* tag;
  };
  const Step steps[] = {
      {&yes, true, false, "gameover-yes"},
      {nullptr, false, false, "gameover-background"},
      {&no, false, true, "gameover-no"},
      {&yes, true, false, "gameover-yes-again"},
  };
  ASSERT_EQ(over.hitTest(0, 0), nullptr);
  for (const Step& s : steps) {
    if (s.over) {
      moveOnto(*s.over);
    } else {
      runtime.mouseMove(0, 0);
    }
    const QImage img = grab(s.tag);
    EXPECT_EQ(!darkPixels(img, drawn(yesArrow)).empty(), s.yesArrowInk) << s.tag << ": YES arrow";
    EXPECT_EQ(!darkPixels(img, drawn(noArrow)).empty(), s.noArrowInk) << s.tag << ": NO arrow";
    // The arrow is drawn in its own box, not beside it.
    std::vector<QRect> boxes;
    for (const auto& c : over.controls())
      if (c->Visible) boxes.push_back(drawn(*c));
    EXPECT_TRUE(darkOutside(img, boxes).empty()) << s.tag << ": text outside the shown boxes";
  }
}

// ---------------------------------------------------------------- clear

TEST_F(ScreenProbes, ClearRevealsTheTimeRightAlignedInItsBox) {
  program.module1().ElapsedSeconds = 125;
  rt::Form& clear = open(sorori::kClearScreen);
  const Control& heading = clear.control("Label1");
  const Control& caption = clear.control("Label3");
  const Control& number = clear.control("Label2");

  const QImage atLoad = grab("clear-load");
  const std::vector<QPoint> early = darkOutside(atLoad, {drawn(heading).intersected(kClient)});
  EXPECT_TRUE(early.empty()) << early.size() << " dark pixels outside the heading's strip, first at "
                             << at(early.front());

  runtime.runFor(5000);
  ASSERT_TRUE(caption.Visible.get());
  ASSERT_TRUE(number.Visible.get());
  const QImage img = grab("clear-5000");
  for (const Control* c : {&heading, &caption, &number}) {
    EXPECT_FALSE(darkPixels(img, drawn(*c)).empty()) << c->displayName() << " shows no text";
  }
  const std::vector<QPoint> stray = darkOutside(img, {drawn(heading), drawn(caption), drawn(number)});
  EXPECT_TRUE(stray.empty()) << stray.size() << " dark pixels outside the boxes, first at " << at(stray.front());

  // The digits stand against the right edge of the number box: more room on their left.
  const QRect box = drawn(number);
  const QRect digits = boundingBox(darkPixels(img, box));
  EXPECT_GE(digits.right(), box.right() - 6) << "digits end at " << digits.right() << ", box at " << box.right();
  EXPECT_GT(digits.left() - box.left(), box.right() - digits.right())
      << "digits " << digits.left() << ".." << digits.right() << " in box " << box.left() << ".." << box.right();
}

// ---------------------------------------------------------------- how-to

QImage storedPicture(int page) {
  return QImage(QStringLiteral(":/assets/howto%1.png").arg(page)).convertToFormat(QImage::Format_RGB32);
}

TEST_F(ScreenProbes, HowToShowsEachPictureUnderItsLabels) {
  rt::Form& howTo = open(sorori::kHowToScreen);
  const Control& next = howTo.control("Label2");
  const Control& caption = howTo.control("Label1");
  const std::vector<QRect> labels{drawn(next), drawn(caption)};

  for (int page = 1; page <= 8; ++page) {
    if (page > 1) clickOn(next);
    ASSERT_EQ(howTo.variable("Page"), page);
    const QImage img = grab("howto-page" + std::to_string(page));
    const QImage picture = storedPicture(page);
    ASSERT_EQ(picture.size(), img.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QPoint p(x, y);
        if (std::any_of(labels.begin(), labels.end(), [&](const QRect& r) { return r.contains(p); })) continue;
        if (img.pixel(p) != picture.pixel(p) && differing++ == 0) first = p;
      }
    }
    EXPECT_EQ(differing, 0) << "page " << page << " differs from its picture first at " << at(first);

    // Both labels lie over the picture: their text shows, and the caption's two lines
    // stand one above the other in the part of its box inside the window.
    EXPECT_FALSE(darkPixels(img, drawn(next)).empty()) << "page " << page << ": no text in Label2";
    const QRect shown = drawn(caption).intersected(kClient);
    std::vector<int> inkRows;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
      if (!darkPixels(img, QRect(shown.left(), y, shown.width(), 1)).empty()) inkRows.push_back(y);
    }
    ASSERT_FALSE(inkRows.empty()) << "page " << page << ": no caption";
    int bands = 1;
    for (std::size_t i = 1; i < inkRows.size(); ++i) bands += inkRows[i] > inkRows[i - 1] + 1;
    EXPECT_GE(bands, 2) << "page " << page << ": the caption is not two lines";
  }
}

TEST_F(ScreenProbes, HowToFirstPageOutlinesTheStartMarkWithOnePixelOfRed) {
  // Where the S mark stands on a fresh course.
  sorori::HeadlessProgram other;
  const QRect mark = drawn(other.runtime().Load(sorori::kCourseScreen).control("Command8"));

  rt::Form& howTo = open(sorori::kHowToScreen);
  const QImage img = grab("howto-outline");
  const QRect around = mark.adjusted(-8, -8, 8, 8);
  std::vector<QPoint> red;
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x = around.left(); x <= around.right(); ++x)
      if (img.pixel(x, y) == kPureRed) red.emplace_back(x, y);
  ASSERT_FALSE(red.empty()) << "no red outline near the S mark";
  const QRect outline = boundingBox(red);
  // The outline hugs the mark: within two pixels of its drawn edges, around its middle.
  EXPECT_TRUE(mark.adjusted(-2, -2, 2, 2).contains(outline)) << "outline strays from the S mark";
  EXPECT_TRUE(outline.adjusted(2, 2, -2, -2).contains(mark.center()));

  // Exactly one pixel wide: every pixel of the ring is red, the rings just inside and
  // just outside hold no red, and no red lies anywhere else near the mark.
  const auto ring = [](const QRect& r) {
    std::vector<QPoint> out;
    for (int x = r.left(); x <= r.right(); ++x) out.insert(out.end(), {QPoint(x, r.top()), QPoint(x, r.bottom())});
    for (int y = r.top() + 1; y < r.bottom(); ++y) out.insert(out.end(), {QPoint(r.left(), y), QPoint(r.right(), y)});
    return out;
  };
  for (const QPoint p : ring(outline)) EXPECT_EQ(img.pixel(p), kPureRed) << "gap in the outline at " << at(p);
  for (const QPoint p : ring(outline.adjusted(1, 1, -1, -1)))
    EXPECT_NE(img.pixel(p), kPureRed) << "outline thicker inside at " << at(p);
  for (const QPoint p : ring(outline.adjusted(-1, -1, 1, 1)))
    EXPECT_NE(img.pixel(p), kPureRed) << "outline thicker outside at " << at(p);
  EXPECT_EQ(red.size(), ring(outline).size()) << "red pixels off the outline";

  // "次へ" in its box.
  EXPECT_FALSE(darkPixels(img, drawn(howTo.control("Label2"))).empty());
}

}  // namespace
