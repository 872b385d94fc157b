// sorori-render-at SCRIPT MS OUT.png: the screen on view at program time MS of a scenario
// played headless (commands after MS are not run; a wait across it stops there), drawn
// by the window host's renderer. Run with QT_QPA_PLATFORM=offscreen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "app/driver/script_driver.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/renderer.h"
#include "script/reader.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sorori-render-at SCRIPT MS OUT.png\n");
    return 2;
  }
  rt::qt::installFontSubstitutes();
  QGuiApplication app(argc, argv);
  std::ifstream in(argv[1]);
  auto read = sorori::scenario::readScript(in, argv[1]);
  if (auto* f = std::get_if<sorori::scenario::Fault>(&read)) {
    std::fprintf(stderr, "sorori-render-at: %s\n", f->describe().c_str());
    return 2;
  }
  const std::int64_t at = std::atoll(argv[2]);
  sorori::ScriptDriver driver;
  const rt::Runtime& runtime = driver.program().runtime();
  for (sorori::scenario::Command c : std::get<std::vector<sorori::scenario::Command>>(read)) {
    if (runtime.ended()) break;
    if (c.spanMs() > 0 && runtime.now() + c.spanMs() > at) {
      c = {sorori::scenario::Verb::Wait, c.line, at - runtime.now()};
      driver.run(c);
      break;
    }
    if (runtime.now() >= at && c.spanMs() > 0) break;
    driver.run(c);
  }
  const rt::Form* form = runtime.ended() ? nullptr : runtime.currentForm();
  if (!form) {
    std::fprintf(stderr, "sorori-render-at: no screen is on view at %lld ms\n", static_cast<long long>(runtime.now()));
    return 1;
  }
  if (!rt::qt::renderForm(*form).save(QString::fromLocal8Bit(argv[3]), "PNG")) return 1;
  std::printf("%lld %s\n", static_cast<long long>(runtime.now()), form->name().c_str());
  return 0;
}
