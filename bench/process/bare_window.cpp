// A bare Qt 6 Widgets window of the game's size, the floor the game is measured against.
//
//   bare-block [--paint-cost FRAMES RATIO]
//       one block of a gate's size slides back and forth, one step per 16 ms tick
//   bare-motion PATHS [--paint-cost FRAMES RATIO]
//       each 16 ms the rectangles of PATHS (one line per tick and rectangle, written by
//       sorori-course-paths from the course itself) move to their next place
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
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<Frame> frames;
#ifdef BARE_MOTION
  if (args.empty()) {
    std::fprintf(stderr, "usage: bare-motion PATHS [--paint-cost FRAMES RATIO]\n");
    return 2;
  }
  frames = readPaths(args[0].c_str());
  args.erase(args.begin());
  if (frames.empty()) {
    std::fprintf(stderr, "bare-motion: no rectangles in the paths file\n");
    return 1;
  }
#else
  frames = oneBlock();
#endif
  if (args.size() == 3 && args[0] == "--paint-cost") {
    std::printf("%.0f\n", paintCost(frames, std::atoi(args[1].c_str()), std::atof(args[2].c_str())));
    return 0;
  }
  Window w(std::move(frames));
  w.show();
  return QApplication::exec();
}
