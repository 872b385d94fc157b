// A bare Qt 6 Widgets window of the game's size, the floor the game is measured against.
//
//   bare-block [--paint-cost FRAMES RATIO]
//       one block of a gate's size slides back and forth, one step per 16 ms tick
//   bare-motion PATHS [--paint-cost FRAMES RATIO]
//       each 16 ms the rectangles of PATHS (one line per tick and rectangle, written by
//       sorori-course-paths from the course itself) move to their next place
//   bare-title [--paint-cost FRAMES RATIO]
//       bare-block with the title screen's three texts under it, in the game's font (the
//       Japanese Gothic face at 64 pixels): the floor every window that shows Japanese
//       text stands on, its fonts found, loaded and drawn
//
// Both start at rest and begin moving at the first button press. Every rectangle is
// flat-filled with a two-pixel bevel, and a move repaints only the old and the new
// rectangle. Like the course, both keep a clock the whole time: once a second the
// seconds are drawn anew (as bars, no font) in a box where the course shows its TIME. A pointer move onto the leftmost 16 pixels fills the whole window with
// another colour (the "touch" whose answer the benchmark times). With --paint-cost the
// program draws FRAMES frames into an image of device pixel ratio RATIO, prints the
// nanoseconds per frame and exits.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "cli/command_line.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Box {
  QRect rect;
  QColor colour;
};
using Frame = std::vector<Box>;

#ifndef BARE_MOTION
// The one sliding block: 17 x 49 pixels, 150 pixels back and forth, 2 pixels a tick.
std::vector<Frame> oneBlock() {
  std::vector<Frame> frames;
  for (int i = 0; i < 150; ++i) {
    const int x = 300 + (i < 75 ? 2 * i : 2 * (150 - i));
    frames.push_back({{QRect(x, 344, 17, 49), QColor(0xFF, 0, 0)}});
  }
  return frames;
}

#else
// "TICK LEFT TOP WIDTH HEIGHT RRGGBB" in pixels, the rectangles of one tick together.
std::vector<Frame> readPaths(const char* path) {
  std::ifstream in(path);
  std::vector<Frame> frames;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::size_t tick = 0;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned rgb = 0;
    if (!(s >> tick >> x >> y >> w >> h >> std::hex >> rgb)) continue;
    if (frames.size() <= tick) frames.resize(tick + 1);
    frames[tick].push_back({QRect(x, y, w, h), QColor::fromRgb(rgb)});
  }
  return frames;
}
#endif

#ifdef BARE_TITLE
// The title screen's texts where the title shows them at rest, in its font.
struct Text {
  QRect rect;
  const char16_t* text;
};
const Text kTitleTexts[] = {
    {QRect(132, 96, 393, 65), u"ソロリメイズ"},
    {QRect(216, 232, 225, 65), u"ＳＴＡＲＴ"},
    {QRect(200, 328, 257, 65), u"操作説明"},
};

void paintTexts(QPainter& p, const QRect& area) {
  static const QFont font = [] {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(64);
    f.setStyleHint(QFont::SansSerif);
    return f;
  }();
  p.setFont(font);
  p.setPen(Qt::black);
  for (const Text& t : kTitleTexts) {
    if (t.rect.intersects(area)) p.drawText(t.rect, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf16(t.text));
  }
}
#else
void paintTexts(QPainter&, const QRect&) {}
#endif

void paintBox(QPainter& p, const Box& b) {
  const QRect& r = b.rect;
  p.fillRect(r, b.colour);
  const int x0 = r.left(), y0 = r.top(), w = r.width(), h = r.height();
  p.fillRect(QRect(x0, y0, w, 1), Qt::white);
  p.fillRect(QRect(x0, y0, 1, h), Qt::white);
  p.fillRect(QRect(x0, y0 + h - 1, w, 1), Qt::black);
  p.fillRect(QRect(x0 + w - 1, y0, 1, h), Qt::black);
  p.fillRect(QRect(x0 + 1, y0 + 1, w - 2, 1), QColor(0xDF, 0xDF, 0xDF));
  p.fillRect(QRect(x0 + 1, y0 + 1, 1, h - 2), QColor(0xDF, 0xDF, 0xDF));
  p.fillRect(QRect(x0 + 1, y0 + h - 2, w - 2, 1), QColor(0x80, 0x80, 0x80));
  p.fillRect(QRect(x0 + w - 2, y0 + 1, 1, h - 2), QColor(0x80, 0x80, 0x80));
}

const QColor kBackground(0xC0, 0xFF, 0xC0);
const QColor kTouched(0xFF, 0xFF, 0xC0);

// The clock: the box of the course's TIME, and the seconds in it as seven-segment digits.
const QRect kClockBox(352, 432, 73, 33);

void paintDigit(QPainter& p, int digit, int x, int y) {
  // Segments a..g: top, upper right, lower right, bottom, lower left, upper left, middle.
  static constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const QRect bars[7] = {{x + 2, y, 10, 2},      {x + 12, y + 2, 2, 10}, {x + 12, y + 14, 2, 10},
                         {x + 2, y + 24, 10, 2}, {x, y + 14, 2, 10},     {x, y + 2, 2, 10},
                         {x + 2, y + 12, 10, 2}};
  for (int i = 0; i < 7; ++i) {
    if (kSegments[digit] & (1u << i)) p.fillRect(bars[i], Qt::black);
  }
}

void paintClock(QPainter& p, int seconds) {
  paintBox(p, {kClockBox, Qt::white});
  int x = kClockBox.right() - 20;
  do {
    paintDigit(p, seconds % 10, x, kClockBox.top() + 4);
    seconds /= 10;
    x -= 18;
  } while (seconds > 0 && x > kClockBox.left());
}

// Paints frame `f` over `area` (everything for a null area).
void paintFrame(QPainter& p, const Frame& f, const QRect& area, const QColor& background) {
  p.fillRect(area, background);
  paintTexts(p, area);
  for (const Box& b : f) {
    if (b.rect.intersects(area)) paintBox(p, b);
  }
}

class Window : public QWidget {
 public:
  explicit Window(std::vector<Frame> frames) : frames_(std::move(frames)) {
    setFixedSize(657, 477);
    setWindowTitle(QStringLiteral("bare window"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setInterval(1000);
    QObject::connect(&clock_, &QTimer::timeout, [this] {
      ++seconds_;
      update(kClockBox);
    });
    clock_.start();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    for (const QRect& r : e->region()) paintFrame(p, frames_[at_], r, touched_ ? kTouched : kBackground);
    if (e->region().intersects(kClockBox)) {
      p.setClipRegion(e->region());
      paintClock(p, seconds_);
    }
  }
  void mousePressEvent(QMouseEvent*) override {
    if (!timer_.isActive()) timer_.start();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const bool touched = e->position().x() < 16;
    if (touched != touched_) {
      touched_ = touched;
      update();
    }
  }

 private:
  void step() {
    const std::size_t next = (at_ + 1) % frames_.size();
    for (const Box& b : frames_[at_]) update(b.rect);
    for (const Box& b : frames_[next]) update(b.rect);
    at_ = next;
  }

  std::vector<Frame> frames_;
  std::size_t at_ = 0;
  bool touched_ = false;
  QTimer timer_;
  QTimer clock_;
  int seconds_ = 0;
};

// Nanoseconds per frame for `count` frames of repainting the old and new rectangles.
double paintCost(const std::vector<Frame>& frames, int count, qreal ratio) {
  QImage image(qRound(657 * ratio), qRound(477 * ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  {
    QPainter p(&image);
    paintFrame(p, frames[0], QRect(0, 0, 657, 477), kBackground);
  }
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < count; ++i) {
    const Frame& before = frames[static_cast<std::size_t>(i) % frames.size()];
    const Frame& after = frames[static_cast<std::size_t>(i + 1) % frames.size()];
    QRegion damage;
    for (const Box& b : before) damage += b.rect;
    for (const Box& b : after) damage += b.rect;
    QPainter p(&image);
    for (const QRect& r : damage) paintFrame(p, after, r, kBackground);
  }
  return static_cast<double>(t.nsecsElapsed()) / count;
}


#if defined(BARE_MOTION)
constexpr const char* kName = "bare-motion";
constexpr const char* kUsage = "usage: bare-motion PATHS [--paint-cost FRAMES RATIO]\n";
#elif defined(BARE_TITLE)
constexpr const char* kName = "bare-title";
constexpr const char* kUsage = "usage: bare-title [--paint-cost FRAMES RATIO]\n";
#else
constexpr const char* kName = "bare-block";
constexpr const char* kUsage = "usage: bare-block [--paint-cost FRAMES RATIO]\n";
#endif

// A positive device pixel ratio such as 1, 1.25 or 2.
bool ratio(const std::string& s, double& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out > 0 && out <= 16;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef BARE_TITLE
  // As the game does: the designs' face is not shipped on Linux; IPA Gothic stands in.
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
#endif
  // The toolkit takes its own options (-display, -platform, ...) first.
  QApplication app(argc, argv);
  CLI::App cli("A bare Qt window of the game's size, the floor the game is measured against.", kName);
  sorori::cli::useHouseHelp(cli, kUsage, "");
  std::string paths;
  std::vector<std::string> paintCostArgs;
#ifdef BARE_MOTION
  cli.add_option("PATHS", paths, "the rectangles to move, as sorori-course-paths writes them")->required();
#endif
  cli.add_option("--paint-cost", paintCostArgs,
                 "draw FRAMES frames into an image of device pixel ratio RATIO, print the nanoseconds per frame, exit")
      ->expected(2)
      ->type_name("FRAMES RATIO");
  const auto refuse = [](const CLI::ParseError&) {
    std::fputs(kUsage, stderr);
    return 2;
  };
  if (const auto stop = sorori::cli::parse(cli, argc, argv, refuse)) return *stop;
  int frameCount = 0;
  double pixelRatio = 0;
  if (!paintCostArgs.empty() && !(sorori::cli::wholeNumber(paintCostArgs[0], frameCount) && frameCount > 0 &&
                                  ratio(paintCostArgs[1], pixelRatio))) {
    std::fprintf(stderr, "%s: --paint-cost wants a whole number of frames and a ratio, not \"%s %s\"\n", kName,
                 paintCostArgs[0].c_str(), paintCostArgs[1].c_str());
    return 2;
  }
  std::vector<Frame> frames;
#ifdef BARE_MOTION
  frames = readPaths(paths.c_str());
  if (frames.empty()) {
    std::fprintf(stderr, "bare-motion: no rectangles in the paths file\n");
    return 1;
  }
#else
  frames = oneBlock();
#endif
  if (!paintCostArgs.empty()) {
    std::printf("%.0f\n", paintCost(frames, frameCount, pixelRatio));
    return 0;
  }
  Window w(std::move(frames));
  w.show();
  return QApplication::exec();
}
