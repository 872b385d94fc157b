// sorori-replay [--pid PID] [--shots DIR] SCRIPT
//
// Plays a sorori-script scenario to the real game window with real timing: finds the
// window of ソロリメイズ (of process PID, if given) on the display named by DISPLAY and
// sends each `move`, `press`, `release` and `click` as pointer events through XTest, at the
// scenario's instants on an absolute schedule. Twips become pixels of the window's client
// area (15 twips a pixel). Each `dump` becomes a screenshot of the window, saved as
// DIR/shot-N.ppm (N counts from 1) once the run is over; none is saved for a dump after
// the window has gone.
//
// Every command goes out half a timer period (8 ms) after its scenario instant. The game's
// timers tick on the instants of the reports that started them, which the plans put half a
// tick off the grid of all other reports, so every report lands mid-period between two
// ticks, as in the headless run. Exit status: 0 played, 1 no window or a failure, 2 bad usage or script.

// The game's own headers come before Xlib's, whose macros (None, Status, ...) they would
// not survive.
#include "runtime/geometry.h"
#include "script/fd_streams.h"
#include "script/open_file.h"
#include "script/reader.h"
#include "script/text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using sorori::scenario::Verb;

// Reports go out half a timer period after their scenario instant (see above).
constexpr std::int64_t kOffsetMs = sorori::scenario::kTickMs / 2;
constexpr char kWindowName[] = "ソロリメイズ";

enum class Kind { Move, Press, Release, Shot };
struct Command {
  Kind kind;
  std::int64_t t;  // ms from the start of the scenario
  int x = 0, y = 0;
  std::int64_t line = 0;
};

// The scenario as pointer events and screenshots on its own clock; nullopt (with a
// message) when it cannot be read or holds a command a real window cannot be given.
std::optional<std::vector<Command>> readScript(std::istream& in, const std::string& path) {
  auto script = sorori::scenario::readScript(in, sorori::scenario::shownName(path));
  if (const auto* f = std::get_if<sorori::scenario::Fault>(&script)) {
    std::cerr << "sorori-replay: " << f->describe() << '\n';
    return std::nullopt;
  }
  std::vector<Command> out;
  std::int64_t t = 0;
  for (const sorori::scenario::Command& c : std::get<std::vector<sorori::scenario::Command>>(script)) {
    switch (c.verb) {
      case Verb::Tick:
      case Verb::Wait: t += c.spanMs(); break;
      case Verb::Click:
        out.push_back({Kind::Move, t, c.x, c.y, c.line});
        out.push_back({Kind::Press, t, 0, 0, c.line});
        out.push_back({Kind::Release, t, 0, 0, c.line});
        break;
      case Verb::Move: out.push_back({Kind::Move, t, c.x, c.y, c.line}); break;
      case Verb::Press: out.push_back({Kind::Press, t, 0, 0, c.line}); break;
      case Verb::Release: out.push_back({Kind::Release, t, 0, 0, c.line}); break;
      case Verb::Dump: out.push_back({Kind::Shot, t, 0, 0, c.line}); break;
      case Verb::Resize:
      case Verb::Close:
        std::cerr << "sorori-replay: line " << c.line << ": " << sorori::scenario::verbName(c.verb)
                  << ": cannot be played to the real window\n";
        return std::nullopt;
    }
  }
  return out;
}

std::int64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntil(std::int64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

std::string windowName(Display* d, Window w) {
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    out.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  return out;
}

long windowPid(Display* d, Window w) {
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data) {
    if (n == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

// The viewable window named ソロリメイズ (of the given process), searched from the root down.
Window findWindow(Display* d, Window w, long pid) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && windowName(d, w) == kWindowName &&
      (pid < 0 || windowPid(d, w) == pid)) {
    return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) found = findWindow(d, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// Screenshots are taken on a connection of their own in a thread of their own, so that a
// large image never holds up a pointer event.
class Camera {
 public:
  Camera(Window w) : w_(w), thread_([this] { run(); }) {}
  ~Camera() { finish(); }
  void take(std::int64_t dueNs) {
    std::lock_guard lock(m_);
    due_.push_back(dueNs);
    cv_.notify_all();
  }
  std::vector<Shot> finish() {
    {
      std::lock_guard lock(m_);
      done_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    return shots_;
  }

 private:
  void run() {
    Display* d = XOpenDisplay(nullptr);
    std::size_t next = 0;
    for (;;) {
      std::int64_t due = 0;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return next < due_.size() || done_; });
        if (next >= due_.size()) break;
        due = due_[next++];
      }
      sleepUntil(due);
      shots_.push_back(grab(d));
    }
    if (d) XCloseDisplay(d);
  }
  Shot grab(Display* d) {
    Shot s;
    XWindowAttributes a{};
    if (!d || !XGetWindowAttributes(d, w_, &a)) return s;
    XImage* img = XGetImage(d, w_, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return s;
    s.width = a.width;
    s.height = a.height;
    s.rgb.reserve(static_cast<std::size_t>(a.width * a.height * 3));
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        s.rgb.push_back(static_cast<unsigned char>((p & img->red_mask) >> std::countr_zero(img->red_mask)));
        s.rgb.push_back(static_cast<unsigned char>((p & img->green_mask) >> std::countr_zero(img->green_mask)));
        s.rgb.push_back(static_cast<unsigned char>((p & img->blue_mask) >> std::countr_zero(img->blue_mask)));
      }
    }
    XDestroyImage(img);
    return s;
  }

  Window w_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::int64_t> due_;
  bool done_ = false;
  std::vector<Shot> shots_;
  std::thread thread_;
};

// A window that has gone (the game ended) makes a late screenshot fail, not the replayer.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  long pid = -1;
  std::string shotDir, scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pid" && i + 1 < argc) {
      pid = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--shots" && i + 1 < argc) {
      shotDir = argv[++i];
    } else if (scriptPath.empty() && a.rfind("--", 0) != 0) {
      scriptPath = a;
    } else {
      std::cerr << "usage: sorori-replay [--pid PID] [--shots DIR] SCRIPT\n";
      return 2;
    }
  }
  if (scriptPath.empty()) {
    std::cerr << "usage: sorori-replay [--pid PID] [--shots DIR] SCRIPT\n";
    return 2;
  }
  // A FIFO or a device is refused at once: opening one that nobody writes would wait for ever.
  std::string why;
  const int fd = sorori::openFileForReading(scriptPath.c_str(), why, sorori::StandardInput::NotOffered);
  if (fd < 0) {
    std::cerr << "sorori-replay: cannot open " << sorori::scenario::shownName(scriptPath) << ": " << why << '\n';
    return 2;
  }
  sorori::FdInput inBuf(fd);
  std::istream in(&inBuf);
  const auto commands = readScript(in, scriptPath);
  ::close(fd);
  if (!commands) return 2;

  XSetErrorHandler(ignoreErrors);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::cerr << "sorori-replay: cannot open the display\n";
    return 1;
  }
  int ev = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
    std::cerr << "sorori-replay: the display has no XTest\n";
    return 1;
  }
  Window w = 0;
  for (int tries = 0; tries < 100 && !w; ++tries) {
    w = findWindow(d, DefaultRootWindow(d), pid);
    if (!w) sleepUntil(nowNs() + 100'000'000);
  }
  if (!w) {
    std::cerr << "sorori-replay: no window named " << kWindowName << '\n';
    return 1;
  }
  int originX = 0, originY = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &originX, &originY, &child);
  const int screen = DefaultScreen(d);

  Camera camera(w);
  // A little lead so that the first command is not late.
  const std::int64_t base = nowNs() + 200'000'000;
  for (std::size_t i = 0; i < commands->size(); ++i) {
    const Command& c = (*commands)[i];
    const std::int64_t due = base + (c.t + kOffsetMs) * 1'000'000;
    if (c.kind == Kind::Shot) {
      // The window shows the scenario's state once it has drawn it: a shot waits a little
      // when nothing follows soon (after a screen switch), else it is taken at once.
      const std::int64_t nextT = i + 1 < commands->size() ? (*commands)[i + 1].t : c.t + 1000;
      camera.take(due + std::min<std::int64_t>(300, (nextT - c.t) / 2) * 1'000'000);
      continue;
    }
    sleepUntil(due);
    switch (c.kind) {
      case Kind::Move:
        XTestFakeMotionEvent(d, screen, originX + c.x / rt::kTwipsPerPixel, originY + c.y / rt::kTwipsPerPixel, CurrentTime);
        break;
      case Kind::Press:
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        break;
      case Kind::Release:
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        break;
      case Kind::Shot:
        break;
    }
    XFlush(d);
    const std::int64_t late = (nowNs() - due) / 1'000'000;
    if (late > 4) std::cerr << "sorori-replay: line " << c.line << " went out " << late << " ms late\n";
  }
  XCloseDisplay(d);

  const std::vector<Shot> shots = camera.finish();
  for (std::size_t i = 0; i < shots.size() && !shotDir.empty(); ++i) {
    const Shot& s = shots[i];
    if (s.rgb.empty()) continue;  // the window had gone
    const std::string path = shotDir + "/shot-" + std::to_string(i + 1) + ".ppm";
    std::ofstream os(path, std::ios::binary);
    os << "P6\n" << s.width << ' ' << s.height << "\n255\n";
    os.write(reinterpret_cast<const char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
    if (!os) {
      std::cerr << "sorori-replay: could not save " << sorori::scenario::shownName(path) << '\n';
      return 1;
    }
  }
  return 0;
}
