// sorori-web-reference OUT_DIR SECONDS [RATIO...]: the screens of the game as the window
// host draws them (offscreen, device pixel ratio 1), for the web page's test to hold its
// canvas against. The program runs headless on its virtual clock, reached by clicks on controls
// found by name, as a player would:
//   title            the title at rest, its heading slid in
//   course           a fresh course, after "ＳＴＡＲＴ"
//   gameover         after a click on the bare course background
//   howto1..howto8   the how-to pages, "操作説明" then "次へ" page by page
//   clear            the clear screen of a run of SECONDS seconds, everything revealed
// For each it writes NAME.ppm and NAME.png, and OUT_DIR/screens.json tells, per screen, the
// drawn rectangle (pixels) of every visible control and whether it shows a caption, and
// the points (twips) it clicked on the way.
// With RATIOs it also writes, per screen and ratio R, what both hosts draw there, for two
// builds of the renderers to be compared file by file:
//   NAME@R.png          the window host's render of the whole client area
//   NAME@R-parts.png    the window host's repaint of a few controls' damage only, through
//                       its image cache, over a colour no screen has
//   NAME@R.canvas       every call the web host's drawing makes on its canvas, in order,
//                       for the whole client area and then the same few damaged areas
// and, for the course with every motion running, motion@R.png and motion@R.canvas: the
// window and the page repainting only what each tick damaged, over 120 ticks.

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/control_images.h"
#include "runtime/qt/renderer.h"
#include "runtime/draw/paint_form.h"

namespace {

struct Point {
  int x, y;
};

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string kindName(rt::ControlKind k) {
  switch (k) {
    case rt::ControlKind::Block:
      return "block";
    case rt::ControlKind::Label:
      return "label";
    case rt::ControlKind::Image:
      return "image";
    case rt::ControlKind::Timer:
      return "timer";
  }
  return "?";
}

// A canvas that writes down every call made on it, one line each.
class CanvasLog : public rt::draw::Canvas {
 public:
  explicit CanvasLog(std::ostream& out) : out_(out) {}
  void clip(const rt::draw::DeviceRect& r) override { out_ << "clip " << rect(r) << '\n'; }
  void unclip() override { out_ << "unclip\n"; }
  void fill(const rt::draw::DeviceRect& r, rt::Colour c) override { out_ << "fill " << rect(r) << ' ' << c << '\n'; }
  void text(const rt::draw::TextRun& t) override {
    out_ << "text " << rect(t.box) << ' ' << jsonString(t.text) << ' ' << t.pixelSize << ' ' << t.weight << ' '
         << t.colour << ' ' << static_cast<int>(t.align) << ' ' << t.middle << ' ' << t.stretch << '\n';
  }
  // Texts are not laid out here: every one fits.
  rt::draw::TextFit measure(const rt::draw::TextRun& t, int) override { return {0, double(t.box.w)}; }
  void picture(const rt::draw::DeviceRect& r, const rt::Picture& p, bool smooth) override {
    out_ << "picture " << rect(r) << ' ' << jsonString(p.resource) << ' ' << p.width << 'x' << p.height << ' '
         << p.argb.size() << ' ' << smooth << '\n';
  }
  void prepare(const rt::Picture& p) override { out_ << "prepare " << jsonString(p.resource) << '\n'; }
  void outline(const rt::draw::Outline& o) override {
    out_ << "outline " << o.origin.x << ',' << o.origin.y << ' ' << o.extent.x << 'x' << o.extent.y << ' ' << o.scale << ' ' << o.points.size() << ' ' << o.fill
         << ' ' << o.line << ' ' << o.lineWidth << ' ' << o.opacity << '\n';
  }

 private:
  static std::string rect(const rt::draw::DeviceRect& r) {
    return std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.w) + ',' + std::to_string(r.h);
  }
  std::ostream& out_;
};

// Where a few controls of `form` stand, as the runtime reports damage: the first, the
// middle and the last visible one that is drawn.
std::vector<rt::Rect> someDamage(const rt::Form& form) {
  std::vector<const rt::Control*> drawn;
  for (const rt::Control* c : form.paintOrder())
    if (c->Visible && c->kind() != rt::ControlKind::Timer) drawn.push_back(c);
  std::vector<rt::Rect> out;
  if (drawn.empty()) return out;
  for (const std::size_t i : {std::size_t{0}, drawn.size() / 2, drawn.size() - 1}) out.push_back(drawn[i]->bounds());
  return out;
}

// A colour no screen shows, under what a partial repaint leaves alone.
constexpr QRgb kUnpainted = 0xFF00FF;

// An image of the client area of `form` at `ratio`, every pixel unpainted.
QImage blankImage(const rt::Form& form, double ratio) {
  const QRect client = rt::qt::pixelRect({0, 0, form.clientWidth(), form.clientHeight()});
  QImage img(qRound(client.width() * ratio), qRound(client.height() * ratio), QImage::Format_RGB32);
  img.setDevicePixelRatio(ratio);
  img.fill(kUnpainted);
  return img;
}

// Repaints `damage` (twips) of `form` on `img` as the window does on a paint event: the
// painter clipped to the damaged logical pixels, the controls copied from `images`.
void repaintQt(QImage& img, const rt::Form& form, const std::vector<rt::Rect>& damage, rt::qt::ControlImages& images) {
  QRegion region;
  for (const rt::Rect& r : damage) region += rt::qt::damageRect(r);
  QPainter p(&img);
  p.setClipRegion(region);
  rt::qt::paintForm(p, form, region, &images);
}

// Repaints `damage` (twips) of `form` on `canvas` as the page does, one area each, within
// the client area.
void repaintWeb(rt::draw::Canvas& canvas, const rt::Form& form, const rt::draw::PixelGrid& grid,
                const std::vector<rt::Rect>& damage) {
  const rt::draw::DeviceRect client = rt::draw::clientRect(form, grid);
  for (const rt::Rect& r : damage) rt::draw::paintForm(canvas, form, grid, grid.damage(r).intersected(client));
}

void savePng(const QImage& img, const std::string& path) {
  if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path)))
    throw std::runtime_error("cannot write " + path);
}

class Recorder {
 public:
  Recorder(std::string dir, std::vector<double> ratios) : dir_(std::move(dir)), ratios_(std::move(ratios)) {}

  void shot(const std::string& name, const rt::Form& form) {
    const QImage img = rt::qt::renderForm(form, 1.0).convertToFormat(QImage::Format_RGB888);
    const QString base = QString::fromStdString(dir_ + "/" + name);
    if (!img.save(base + ".ppm") || !img.save(base + ".png")) throw std::runtime_error("cannot write " + name);
    std::ostringstream j;
    j << jsonString(name) << ":{\"form\":" << jsonString(form.name()) << ",\"controls\":[";
    bool first = true;
    for (const rt::Control* c : form.paintOrder()) {
      if (!c->Visible) continue;
      const QRect r = rt::qt::pixelRect(c->bounds());
      j << (first ? "" : ",") << "{\"name\":" << jsonString(c->displayName()) << ",\"kind\":\"" << kindName(c->kind())
        << "\",\"rect\":[" << r.x() << ',' << r.y() << ',' << r.width() << ',' << r.height()
        << "],\"caption\":" << (std::string(c->Caption).empty() ? "false" : "true") << '}';
      first = false;
    }
    j << "]}";
    screens_.push_back(j.str());
    for (const double ratio : ratios_) shotAt(name, form, ratio);
  }

  // What both hosts draw of `form` at `ratio`.
  void shotAt(const std::string& name, const rt::Form& form, double ratio) {
    const std::string base = dir_ + "/" + name + "@" + ratioName(ratio);
    savePng(rt::qt::renderForm(form, ratio), base + ".png");
    const std::vector<rt::Rect> damage = someDamage(form);
    QImage parts = blankImage(form, ratio);
    rt::qt::ControlImages images;
    // Three times: the first draws in place, the second keeps the looks, the third copies.
    for (int i = 0; i < 3; ++i) repaintQt(parts, form, damage, images);
    savePng(parts, base + "-parts.png");
    std::ofstream log(base + ".canvas");
    CanvasLog canvas(log);
    const rt::draw::PixelGrid grid(ratio);
    rt::draw::paintForm(canvas, form, grid, rt::draw::clientRect(form, grid));
    log << "-- damage\n";
    repaintWeb(canvas, form, grid, damage);
    if (!log) throw std::runtime_error("cannot write " + base + ".canvas");
  }

  // The course with everything moving, repainted tick by tick where it was damaged.
  void motion() {
    if (ratios_.empty()) return;
    struct DamageHost : rt::Host {
      std::vector<rt::Rect> damage;
      void invalidate(rt::Form&, const rt::Rect& r) override { damage.push_back(r); }
    } host;
    sorori::Program program(host);
    rt::Runtime& runtime = program.runtime();
    rt::Form& course = runtime.Load(sorori::kCourseScreen);
    runtime.Show(course);
    struct Window {
      QImage image;
      rt::qt::ControlImages images;
      std::ofstream log;
      CanvasLog canvas{log};
    };
    std::vector<std::unique_ptr<Window>> windows;
    for (const double ratio : ratios_) {
      auto w = std::make_unique<Window>();
      w->image = rt::qt::renderForm(course, ratio);
      w->log.open(dir_ + "/motion@" + ratioName(ratio) + ".canvas");
      windows.push_back(std::move(w));
    }
    for (const char* t : {"Timer1", "Timer2", "Timer4", "Timer6", "Timer8", "Timer12", "Timer18", "Timer20", "Timer24"})
      course.control(t).Enabled = true;
    course.control("Command8").Visible = false;
    for (int tick = 0; tick < 120; ++tick) {
      host.damage.clear();
      runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
      for (std::size_t i = 0; i < ratios_.size(); ++i) {
        repaintQt(windows[i]->image, course, host.damage, windows[i]->images);
        windows[i]->log << "-- tick " << tick << '\n';
        repaintWeb(windows[i]->canvas, course, rt::draw::PixelGrid(ratios_[i]), host.damage);
      }
    }
    for (std::size_t i = 0; i < ratios_.size(); ++i) {
      savePng(windows[i]->image, dir_ + "/motion@" + ratioName(ratios_[i]) + ".png");
      if (!windows[i]->log) throw std::runtime_error("cannot write the motion log");
    }
  }

  void clicked(const std::string& what, Point p) {
    clicks_.push_back(jsonString(what) + ":[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]");
  }

  void write() const {
    std::ofstream out(dir_ + "/screens.json");
    out << "{\"screens\":{";
    for (std::size_t i = 0; i < screens_.size(); ++i) out << (i ? "," : "") << screens_[i];
    out << "},\"clicks\":{";
    for (std::size_t i = 0; i < clicks_.size(); ++i) out << (i ? "," : "") << clicks_[i];
    out << "}}\n";
    if (!out) throw std::runtime_error("cannot write screens.json");
  }

 private:
  static std::string ratioName(double ratio) {
    std::ostringstream s;
    s << ratio;
    return s.str();
  }

  std::string dir_;
  std::vector<double> ratios_;
  std::vector<std::string> screens_;
  std::vector<std::string> clicks_;
};

rt::Form& current(rt::Runtime& rt) {
  rt::Form* f = rt.currentForm();
  if (!f) throw std::runtime_error("no screen on view");
  return *f;
}

// The middle of a control, on whole pixels as a pointer reports them.
Point middleOf(const rt::Control& c) {
  const QRect r = rt::qt::pixelRect(c.bounds());
  return {(r.x() + r.width() / 2) * rt::kTwipsPerPixel, (r.y() + r.height() / 2) * rt::kTwipsPerPixel};
}

void click(rt::Runtime& rt, Point p) {
  rt.mouseMove(p.x, p.y);
  rt.mousePress();
  rt.mouseRelease();
}

// A point of the bare background: the first whole pixel, row by row from the middle of
// the screen down, where nothing is hit.
Point bareBackground(const rt::Form& form) {
  const int w = form.clientWidth() / rt::kTwipsPerPixel, h = form.clientHeight() / rt::kTwipsPerPixel;
  for (int y = h / 2; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!form.hitTest(x * rt::kTwipsPerPixel, y * rt::kTwipsPerPixel)) return {x * rt::kTwipsPerPixel, y * rt::kTwipsPerPixel};
  throw std::runtime_error("no bare background on " + form.name());
}

void expectScreen(rt::Runtime& rt, std::string_view name) {
  if (current(rt).name() != name) throw std::runtime_error("expected " + std::string(name) + ", on " + current(rt).name());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: sorori-web-reference OUT_DIR SECONDS [RATIO...]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int seconds = std::stoi(argv[2]);
  std::vector<double> ratios;
  for (int i = 3; i < argc; ++i) ratios.push_back(std::stod(argv[i]));
  rt::qt::installFontSubstitutes();
  QGuiApplication app(argc, argv);

  try {
    Recorder rec(dir, ratios);
    {
      sorori::HeadlessProgram p;
      rt::Runtime& rt = p.runtime();
      rt.runFor(4000);
      rec.shot("title", current(rt));
      const Point start = middleOf(current(rt).control("Label1"));
      rec.clicked("start", start);
      click(rt, start);
      rt.runFor(500);
      expectScreen(rt, sorori::kCourseScreen);
      rec.shot("course", current(rt));
      const Point bare = bareBackground(current(rt));
      rec.clicked("background", bare);
      click(rt, bare);
      rt.runFor(500);
      expectScreen(rt, sorori::kGameOverScreen);
      rec.shot("gameover", current(rt));
    }
    {
      sorori::HeadlessProgram p;
      rt::Runtime& rt = p.runtime();
      rt.runFor(4000);
      const Point howto = middleOf(current(rt).control("Label3"));
      rec.clicked("howto", howto);
      click(rt, howto);
      for (int page = 1; page <= 8; ++page) {
        rt.runFor(500);
        expectScreen(rt, sorori::kHowToScreen);
        rec.shot("howto" + std::to_string(page), current(rt));
        const Point next = middleOf(current(rt).control("Label2"));
        if (page == 1) rec.clicked("next", next);
        click(rt, next);
      }
      rt.runFor(500);
      expectScreen(rt, sorori::kCourseScreen);
    }
    {
      sorori::HeadlessProgram p;
      rt::Runtime& rt = p.runtime();
      p.module1().ElapsedSeconds = seconds;
      sorori::SwitchScreen(current(rt), sorori::kClearScreen);
      rt.runFor(6000);
      rec.shot("clear", current(rt));
    }
    rec.motion();
    rec.write();
  } catch (const std::exception& e) {
    std::cerr << "sorori-web-reference: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
