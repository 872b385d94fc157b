// sorori-window-at SCRIPT MS OUT.png [MS OUT.png ...]: the game's window as it shows a
// scenario played into it (sorori-maze --replay), grabbed at each program time MS (in
// increasing order), with the replay's drawn pointer. The window's clock is moved by hand,
// a few milliseconds at a time, so each picture is of exactly that time. The device pixel
// ratio is the platform's: run with QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR=R.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/program.h"
#include "app/replay/window_replay.h"
#include "app/runs/replay_file.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/test_seam.h"

namespace {

struct Shot {
  std::int64_t at;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 2) % 2 != 0) {
    std::fprintf(stderr, "usage: sorori-window-at SCRIPT MS OUT.png [MS OUT.png ...]\n");
    return 2;
  }
  std::vector<Shot> shots;
  for (int i = 2; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const long long at = std::strtoll(argv[i], &end, 10);
    if (!end || *end || at < 0 || (!shots.empty() && at < shots.back().at)) {
      std::fprintf(stderr, "sorori-window-at: %s is no instant after the one before\n", argv[i]);
      return 2;
    }
    shots.push_back({at, argv[i + 1]});
  }
  rt::qt::installFontSubstitutes();
  QApplication app(argc, argv);
  std::int64_t clockNs = 0;
  rt::qt::QtHost host{[&clockNs] { return clockNs; }};
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
  host.attach(runtime);
  program.start();
  auto file = sorori::ReplayFile::open(argv[1]);
  if (auto* why = std::get_if<std::string>(&file)) {
    std::fprintf(stderr, "sorori-window-at: %s\n", why->c_str());
    return 2;
  }
  std::string said;
  sorori::WindowReplay replay(host, runtime, std::get<sorori::ReplayFile>(std::move(file)),
                              [&said](const std::string& line) { said += line; });
  for (const Shot& shot : shots) {
    // The host wakes every 4 ms of its clock, as its timer would, and last exactly at MS.
    while (clockNs < shot.at * 1'000'000 && !runtime.ended()) {
      clockNs = std::min(clockNs + 4'000'000, shot.at * 1'000'000);
      rt::qt::QtHostSeam::wake(host);
    }
    if (runtime.ended() || !runtime.currentForm()) {
      std::fprintf(stderr, "sorori-window-at: no screen is on view at %lld ms\n", static_cast<long long>(shot.at));
      return 1;
    }
    if (runtime.now() != shot.at) {
      std::fprintf(stderr, "sorori-window-at: the window's time is %lld ms, not %lld\n",
                   static_cast<long long>(runtime.now()), static_cast<long long>(shot.at));
      return 1;
    }
    if (!said.empty()) {
      std::fprintf(stderr, "sorori-window-at: the replay said: %s\n", said.c_str());
      return 1;
    }
    const QImage img = host.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!img.save(QString::fromLocal8Bit(shot.path.c_str()), "PNG")) {
      std::fprintf(stderr, "sorori-window-at: cannot write %s\n", shot.path.c_str());
      return 1;
    }
    std::printf("%lld %s %s\n", static_cast<long long>(runtime.now()), runtime.currentForm()->name().c_str(),
                shot.path.c_str());
  }
  return 0;
}
