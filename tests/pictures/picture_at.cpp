// sorori-picture-at SCRIPT RATIO MS OUT.png [MS OUT.png ...]: the screen on view at each
// program time MS (in increasing order) of a scenario played headless, drawn by the window
// host's renderer at device pixel ratio RATIO. A command spanning an instant is stopped
// there, the picture taken, and the rest of its span played on; an input at an instant runs
// after its picture. Run with QT_QPA_PLATFORM=offscreen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "app/driver/script_driver.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/renderer.h"
#include "script/reader.h"

namespace {

struct Shot {
  std::int64_t at;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: sorori-picture-at SCRIPT RATIO MS OUT.png [MS OUT.png ...]\n");
    return 2;
  }
  const double ratio = std::atof(argv[2]);
  if (!(ratio > 0 && ratio <= 8)) {
    std::fprintf(stderr, "sorori-picture-at: RATIO must be above 0 and at most 8\n");
    return 2;
  }
  std::vector<Shot> shots;
  for (int i = 3; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const long long at = std::strtoll(argv[i], &end, 10);
    if (!end || *end || at < 0 || (!shots.empty() && at < shots.back().at)) {
      std::fprintf(stderr, "sorori-picture-at: %s is no instant after the one before\n", argv[i]);
      return 2;
    }
    shots.push_back({at, argv[i + 1]});
  }
  rt::qt::installFontSubstitutes();
  QGuiApplication app(argc, argv);
  std::ifstream in(argv[1]);
  auto read = sorori::scenario::readScript(in, argv[1]);
  if (auto* f = std::get_if<sorori::scenario::Fault>(&read)) {
    std::fprintf(stderr, "sorori-picture-at: %s\n", f->describe().c_str());
    return 2;
  }
  sorori::ScriptDriver driver;
  const rt::Runtime& runtime = driver.program().runtime();
  std::size_t next = 0;
  const auto take = [&]() -> bool {
    const rt::Form* form = runtime.ended() ? nullptr : runtime.currentForm();
    if (!form) {
      std::fprintf(stderr, "sorori-picture-at: no screen is on view at %lld ms\n",
                   static_cast<long long>(runtime.now()));
      return false;
    }
    if (!rt::qt::renderForm(*form, ratio).save(QString::fromLocal8Bit(shots[next].path.c_str()), "PNG")) {
      std::fprintf(stderr, "sorori-picture-at: cannot write %s\n", shots[next].path.c_str());
      return false;
    }
    std::printf("%lld %s %s\n", static_cast<long long>(runtime.now()), form->name().c_str(), shots[next].path.c_str());
    ++next;
    return true;
  };
  for (sorori::scenario::Command c : std::get<std::vector<sorori::scenario::Command>>(read)) {
    if (next == shots.size() || runtime.ended()) break;
    // Stop a span at every instant it reaches, then play what is left of it.
    while (next < shots.size() && c.spanMs() > 0 && runtime.now() + c.spanMs() >= shots[next].at) {
      const std::int64_t left = runtime.now() + c.spanMs() - shots[next].at;
      if (shots[next].at > runtime.now()) driver.run({sorori::scenario::Verb::Wait, c.line, shots[next].at - runtime.now()});
      if (!take()) return 1;
      c = {sorori::scenario::Verb::Wait, c.line, left};
    }
    if (c.spanMs() > 0 || c.verb != sorori::scenario::Verb::Wait) driver.run(c);
  }
  while (next < shots.size()) {
    if (runtime.now() < shots[next].at) {
      std::fprintf(stderr, "sorori-picture-at: the scenario ends at %lld ms, before %lld\n",
                   static_cast<long long>(runtime.now()), static_cast<long long>(shots[next].at));
      return 1;
    }
    if (!take()) return 1;
  }
  return 0;
}
