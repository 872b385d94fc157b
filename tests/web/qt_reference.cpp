// sorori-web-reference OUT_DIR SECONDS: the screens of the game as the window host draws
// them (offscreen, device pixel ratio 1), for the web page's test to hold its canvas
// against. The program runs headless on its virtual clock, reached by clicks on controls
// found by name, as a player would:
//   title            the title at rest, its heading slid in
//   course           a fresh course, after "ＳＴＡＲＴ"
//   gameover         after a click on the bare course background
//   howto1..howto8   the how-to pages, "操作説明" then "次へ" page by page
//   clear            the clear screen of a run of SECONDS seconds, everything revealed
// For each it writes NAME.ppm and NAME.png, and OUT_DIR/screens.json tells, per screen, the
// drawn rectangle (pixels) of every visible control and whether it shows a caption, and
// the points (twips) it clicked on the way.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/renderer.h"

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

class Recorder {
 public:
  explicit Recorder(std::string dir) : dir_(std::move(dir)) {}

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
  std::string dir_;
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
  if (argc != 3) {
    std::cerr << "usage: sorori-web-reference OUT_DIR SECONDS\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int seconds = std::stoi(argv[2]);
  rt::qt::installFontSubstitutes();
  QGuiApplication app(argc, argv);

  try {
    Recorder rec(dir);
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
    rec.write();
  } catch (const std::exception& e) {
    std::cerr << "sorori-web-reference: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
