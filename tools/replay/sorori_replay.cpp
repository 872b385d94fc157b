// sorori-replay [--pid PID] [--shots DIR] SCRIPT
//
// Plays a sorori-script scenario to the real game window: finds the window of ソロリメイズ
// (of process PID, if given) on the display named by DISPLAY and sends each `move`,
// `press`, `release` and `click` as pointer events through XTest, each at its scenario
// instant on the game's own logical clock, which the game tells on the property
// _SORORI_CLOCK of the window its own window names in _SORORI_CLOCK_WINDOW
// (runtime/qt/clock_beacon.h). Twips become pixels of the game's client area (15 twips a
// pixel), and those the window's device pixels by the pixel rule at the scale and from
// the place the window's property _SORORI_VIEW names (runtime/qt/window_fit.h); a window
// without it shows the game at its own size from its corner. Each `dump` becomes a screenshot of the window, taken once the
// game has reached the dump's instant and drawn it, saved as DIR/shot-N.ppm (N counts from
// 1) once the run is over; none is saved for a dump after the window has gone.
//
// The scenario's time 0 falls on a whole timer period of the game's logical time, a little
// after the replayer found the window, and every command goes out half a timer period
// (8 ms) after its scenario instant. The game's timers tick on the instants of the reports
// that started them, which the plans put half a tick off the grid of all other reports, so
// every report lands mid-period between two ticks, as in the headless run. An input goes
// out only once the game has handled every timer deadline before its instant and the
// input before it: a game that stalls, and pauses its logical time for it, finds every
// later input still at its own instant. Exit status: 0 played, 1 no window, a game that
// stopped answering or a failure, 2 bad usage or script.

// The game's own headers come before Xlib's, whose macros (None, Status, ...) they would
// not survive.
#include "cli/command_line.h"
#include "runtime/draw/pixel_grid.h"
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
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <sstream>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using sorori::scenario::Verb;

// Reports go out half a timer period after their scenario instant (see above).
constexpr std::int64_t kOffsetMs = sorori::scenario::kTickMs / 2;
constexpr std::int64_t kNsPerMs = 1'000'000;
// How long the game may take to answer (to take an input, reach an instant, draw) before
// the replayer gives up on it.
constexpr std::int64_t kAnswerNs = 15'000 * kNsPerMs;
constexpr char kWindowName[] = "ソロリメイズ";
// The game's client area in pixels (9855 × 7155 twips): beyond it, where a larger window
// shows a border, the pointer has left the game.
constexpr int kClientWidth = 657, kClientHeight = 477;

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

Shot grab(Display* d, Window w) {
  Shot s;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return s;
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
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

// What the game's window says of its clock (see runtime/qt/clock_beacon.h).
// Where the window shows the game: device pixels per design pixel, the device pixel from
// which design pixels are counted, and device pixels per logical pixel of the window.
struct View {
  double ratio = 1.0;
  int x = 0, y = 0;
  double dpr = 1.0;
  bool told = false;

  // Where the pointer goes for design pixel `p` on one axis (origin `o`): a device pixel of
  // those the pixel rule gives `p`, chosen so that the window, which reports the pointer
  // in whole logical pixels (rounded from the device pixel, halves up), maps it back to
  // `p`; and the logical pixel the window then reports.
  struct Aim {
    int device = 0;
    int reported = 0;
  };
  Aim aim(int p, int o) const {
    const int first = o + rt::draw::physicalEdge(p, ratio), end = o + rt::draw::physicalEdge(p + 1, ratio);
    const auto reportedAt = [&](int d) { return static_cast<int>(std::floor(d / dpr + 0.5 + 1e-9)); };
    for (int d = first; d < end; ++d) {
      const int back = static_cast<int>(std::floor(reportedAt(d) * dpr + 1e-9)) - o;
      if (rt::draw::logicalOfPhysical(back, ratio) == p) return {d, reportedAt(d)};
    }
    return {first, reportedAt(first)};
  }
};

View readView(Display* d, Window w) {
  View view;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_SORORI_VIEW", False), 0, 64, False, XA_STRING, &type, &format, &n,
                         &after, &data) == Success &&
      data) {
    const std::string text(reinterpret_cast<const char*>(data), n);
    XFree(data);
    std::istringstream in(text);
    View read;
    if (in >> read.ratio >> read.x >> read.y >> read.dpr && read.ratio > 0 && read.dpr > 0) {
      read.told = true;
      view = read;
    }
  }
  return view;
}

struct Beacon {
  std::int64_t zero = 0;  // CLOCK_MONOTONIC ms of logical time 0
  std::int64_t now = 0;   // logical time of what the game last handled
  std::int64_t next = -1;  // the next timer deadline, -1 for none
  int x = -1, y = -1;
  std::int64_t presses = 0, releases = 0;
  bool drawn = false;

  // Real (monotonic) time at which logical time `t` falls.
  std::int64_t realNs(std::int64_t t) const { return (zero + t) * kNsPerMs; }
  // Every deadline before (and at) logical time `t` has fired.
  bool handledUpTo(std::int64_t t) const { return next < 0 || next > t; }
};

// The beacon's text, "1 ZERO NOW NEXT X Y PRESSES RELEASES DRAWN"; nullopt for any other.
std::optional<Beacon> parseBeacon(const std::string& text) {
  Beacon b;
  long long zero = 0, now = 0, next = 0, presses = 0, releases = 0;
  int version = 0, drawn = 0, used = 0;
  if (std::sscanf(text.c_str(), "%d %lld %lld %lld %d %d %lld %lld %d%n", &version, &zero, &now, &next, &b.x, &b.y,
                  &presses, &releases, &drawn, &used) != 9 ||
      version != 1 || static_cast<std::size_t>(used) != text.size()) {
    return std::nullopt;
  }
  b.zero = zero, b.now = now, b.next = next, b.presses = presses, b.releases = releases, b.drawn = drawn == 1;
  return b;
}

// The window the game's window `w` names in its _SORORI_CLOCK_WINDOW, or None.
Window clockWindowOf(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_SORORI_CLOCK_WINDOW", False), 0, 1, False, XA_WINDOW, &type, &format,
                         &n, &after, &data) != Success ||
      !data) {
    return None;
  }
  const Window clock = n == 1 && format == 32 ? static_cast<Window>(*reinterpret_cast<unsigned long*>(data)) : None;
  XFree(data);
  return clock;
}

// What the clock window `clock` says now, if it says a clock.
std::optional<Beacon> readBeacon(Display* d, Window clock) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (clock == None || XGetWindowProperty(d, clock, XInternAtom(d, "_SORORI_CLOCK", False), 0, 64, False, XA_STRING,
                                          &type, &format, &n, &after, &data) != Success) {
    return std::nullopt;
  }
  if (!data) return std::nullopt;
  const std::string text(reinterpret_cast<const char*>(data), n);
  XFree(data);
  return parseBeacon(text);
}

// The game's window and its clock, read as the window's property changes.
class Game {
 public:
  Game(Display* d, Window w)
      : d_(d), w_(w), atom_(XInternAtom(d, "_SORORI_CLOCK", False)),
        windowAtom_(XInternAtom(d, "_SORORI_CLOCK_WINDOW", False)) {
    XSelectInput(d_, w_, PropertyChangeMask | StructureNotifyMask);
    // The game keeps its clock only for a reader that asks.
    const long asked = 1;
    XChangeProperty(d_, w_, XInternAtom(d, "_SORORI_CLOCK_WANTED", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&asked), 1);
    XSync(d_, False);
    findClock();
  }
  bool gone() const { return gone_; }
  const std::optional<Beacon>& beacon() const { return beacon_; }

  // Asks the game to hold its logical time at `t` (ms) until told the next instant; none:
  // to let it run free.
  void hold(std::optional<std::int64_t> t) {
    const Atom atom = XInternAtom(d_, "_SORORI_CLOCK_HOLD", False);
    if (t) {
      const std::string text = std::to_string(*t);
      XChangeProperty(d_, w_, atom, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    } else {
      XDeleteProperty(d_, w_, atom);
    }
    XFlush(d_);
  }

  // Waits until `ready` holds for what the window says (or the window has gone): true
  // then, false when `deadlineNs` comes first. `ready` returns nullopt when it holds,
  // else the real time (ns) worth checking again at if the window says nothing new.
  bool waitFor(const std::function<std::optional<std::int64_t>(const Beacon&)>& ready, std::int64_t deadlineNs) {
    for (;;) {
      drain();
      if (gone_) return true;
      std::int64_t recheck = deadlineNs;
      if (beacon_) {
        const auto again = ready(*beacon_);
        if (!again) return true;
        recheck = std::min(recheck, *again);
      }
      const std::int64_t now = nowNs();
      if (now >= deadlineNs) return false;
      if (recheck <= now) continue;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      const std::int64_t left = recheck - now;
      const timespec ts{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
      ppoll(&p, 1, &ts, nullptr);
    }
  }

 private:
  void drain() {
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == w_) gone_ = true;
      if (e.type == PropertyNotify && e.xproperty.window == w_ && e.xproperty.atom == windowAtom_) findClock();
      if (e.type == PropertyNotify && clock_ != None && e.xproperty.window == clock_ && e.xproperty.atom == atom_) {
        read();
      }
    }
  }
  // The game's window names the window its clock is on (_SORORI_CLOCK_WINDOW).
  void findClock() {
    const Window clock = clockWindowOf(d_, w_);
    if (clock == None || clock == clock_) return;
    clock_ = clock;
    XSelectInput(d_, clock_, PropertyChangeMask);
    XSync(d_, False);
    read();
  }
  void read() {
    if (auto b = readBeacon(d_, clock_)) beacon_ = *b;
  }

  Display* d_;
  Window w_;
  Atom atom_;
  Atom windowAtom_;
  Window clock_ = None;  // the game's window that carries the clock
  std::optional<Beacon> beacon_;
  bool gone_ = false;
};

// A window that has gone (the game ended) makes a late screenshot fail, not the replayer.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// --clock: what the game's window `w` tells of its clock, one line; 1 when it tells none.
int printClock(Window w) {
  XSetErrorHandler(ignoreErrors);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::cerr << "sorori-replay: cannot open the display\n";
    return 1;
  }
  const std::optional<Beacon> b = readBeacon(d, clockWindowOf(d, w));
  XCloseDisplay(d);
  if (!b) return 1;
  std::cout << b->zero << ' ' << b->now << ' ' << b->next << ' ' << b->x << ' ' << b->y << ' ' << b->presses << ' '
            << b->releases << ' ' << (b->drawn ? 1 : 0) << '\n';
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App cli("Plays a sorori-script scenario to the real game window through XTest, on the game's own clock.",
               "sorori-replay");
  long pid = -1;
  std::string shotDir, scriptPath;
  unsigned long clockOf = 0;
  bool freeClock = false;
  constexpr const char* kUsage = "usage: sorori-replay [--pid PID] [--shots DIR] [--free-clock] SCRIPT | --clock WINDOW\n";
  sorori::cli::useHouseHelp(cli, kUsage,
                            "Exit status: 0 played to its end; 1 the window went, stopped answering or a failure;\n"
                            "2 bad usage or script.\n");
  cli.add_option("--pid", pid, "the game's process: its window, not another's")
      ->type_name("PID")
      ->check(CLI::Range(1L, 4194304L).description(""));  // Linux's largest pid
  cli.add_option("--shots", shotDir, "a folder for the screenshots taken at the scenario's dumps")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  cli.add_flag("--free-clock", freeClock, "let the game's clock run free between inputs instead of holding it at each");
  auto* clockOption = cli.add_option("--clock", clockOf,
                                     "print the clock the game's window WINDOW tells, as ZERO NOW NEXT X Y PRESSES "
                                     "RELEASES DRAWN, and play nothing")
                          ->type_name("WINDOW");
  auto* scriptOption = cli.add_option("SCRIPT", scriptPath, "the scenario");
  clockOption->excludes(scriptOption);
  // What is not the replayer's is named in the house's words.
  cli.allow_extras();
  const auto refused = [&](const std::string& why) {
    std::cerr << "sorori-replay: " << why << "\n" << kUsage;
    return 2;
  };
  if (const auto stop = sorori::cli::parse(
          cli, argc, argv, [&](const CLI::ParseError& e) { return refused(sorori::cli::fault(e)); })) {
    return *stop;
  }
  if (const std::vector<std::string> extra = cli.remaining(); !extra.empty()) {
    return refused(sorori::cli::unknownArgument(extra.front()));
  }
  if (!clockOption->count() && !scriptOption->count()) return refused(sorori::cli::fault(CLI::RequiredError("SCRIPT")));
  if (clockOption->count()) return printClock(static_cast<Window>(clockOf));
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
  for (const std::int64_t until = nowNs() + kAnswerNs; !w && nowNs() < until;) {
    w = findWindow(d, DefaultRootWindow(d), pid);
    if (!w) sleepUntil(nowNs() + 50 * kNsPerMs);
  }
  if (!w) {
    std::cerr << "sorori-replay: no window named " << kWindowName << '\n';
    return 1;
  }
  XWindowAttributes area{};
  XGetWindowAttributes(d, w, &area);
  int originX = 0, originY = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &originX, &originY, &child);
  const int screen = DefaultScreen(d);
  const View view = readView(d, w);

  Game game(d, w);
  if (!game.waitFor([](const Beacon&) { return std::nullopt; }, nowNs() + kAnswerNs) || !game.beacon()) {
    std::cerr << "sorori-replay: the window tells no clock (_SORORI_CLOCK)\n";
    return 1;
  }
  // Scenario time 0: a little lead so that the first command is not late, on a whole
  // timer period of the game's time, as the headless run starts.
  const Beacon& first = *game.beacon();
  const std::int64_t lead = (nowNs() / kNsPerMs - first.zero) + (freeClock ? 200 : 400);
  const std::int64_t base = (lead + sorori::scenario::kTickMs - 1) / sorori::scenario::kTickMs * sorori::scenario::kTickMs;
  std::int64_t presses = first.presses, releases = first.releases;
  int pointerX = first.x, pointerY = first.y;
  // The game's instant of the first input from command `from` on, if any.
  const auto nextInput = [&](std::size_t from) -> std::optional<std::int64_t> {
    for (std::size_t k = from; k < commands->size(); ++k) {
      if ((*commands)[k].kind != Kind::Shot) return base + (*commands)[k].t + kOffsetMs;
    }
    return std::nullopt;
  };
  // Unless told otherwise, the game holds its time at each input's instant until it has
  // taken the input: exact however far the game falls behind.
  std::optional<std::int64_t> held;
  const auto holdAt = [&](std::optional<std::int64_t> t) {
    if (freeClock || t == held) return;
    game.hold(t);
    held = t;
  };
  const auto failed = [&](std::int64_t line, const char* fault) {
    std::cerr << "sorori-replay: line " << line << ": " << fault << '\n';
    holdAt(std::nullopt);
    XCloseDisplay(d);
    return 1;
  };
  holdAt(nextInput(0));

  std::vector<Shot> shots;
  for (std::size_t i = 0; i < commands->size(); ++i) {
    const Command& c = (*commands)[i];
    const std::int64_t t = base + c.t + kOffsetMs;
    if (c.kind == Kind::Shot) {
      // The window shows the scenario's state once it has drawn it: a shot waits a little
      // when nothing follows soon (after a screen switch), else it is taken at once.
      const std::int64_t nextT = i + 1 < commands->size() ? (*commands)[i + 1].t : c.t + 1000;
      const std::int64_t at = t + std::min<std::int64_t>(300, (nextT - c.t) / 2);
      const bool ready = game.waitFor(
          [&](const Beacon& b) -> std::optional<std::int64_t> {
            if (nowNs() < b.realNs(at)) return b.realNs(at);
            if (!b.handledUpTo(at) || !b.drawn) return nowNs() + 100 * kNsPerMs;
            return std::nullopt;
          },
          nowNs() + kAnswerNs + std::max<std::int64_t>(0, at - game.beacon()->now) * kNsPerMs);
      if (!ready) return failed(c.line, "the game did not draw the dump's instant");
      shots.push_back(game.gone() ? Shot{} : grab(d, w));
      continue;
    }
    // Out at the input's instant of the game's time, once every tick before it is handled
    // (and, held, once the game's time stands there).
    const bool due = game.waitFor(
        [&](const Beacon& b) -> std::optional<std::int64_t> {
          if (nowNs() < b.realNs(t)) return b.realNs(t);
          if (!b.handledUpTo(t) || (held && b.now < t)) return nowNs() + 100 * kNsPerMs;
          return std::nullopt;
        },
        nowNs() + kAnswerNs + std::max<std::int64_t>(0, t - game.beacon()->now) * kNsPerMs);
    if (!due) return failed(c.line, "the game's clock did not reach the input's instant");
    const int px = c.x / rt::kTwipsPerPixel, py = c.y / rt::kTwipsPerPixel;
    const View::Aim ax = view.aim(px, view.x), ay = view.aim(py, view.y);
    const int dx = ax.device, dy = ay.device;
    // A move beyond the client area (the pointer leaving) is no move the window reports.
    const bool inside = c.x >= 0 && c.y >= 0 && dx < area.width && dy < area.height &&
                        (!view.told || (px < kClientWidth && py < kClientHeight));
    switch (c.kind) {
      case Kind::Move:
        XTestFakeMotionEvent(d, screen, originX + dx, originY + dy, CurrentTime);
        if (inside) pointerX = view.told ? ax.reported : px, pointerY = view.told ? ay.reported : py;
        break;
      case Kind::Press:
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        ++presses;
        break;
      case Kind::Release:
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        ++releases;
        break;
      case Kind::Shot:
        break;
    }
    XFlush(d);
    if (game.beacon() && !held) {
      const std::int64_t late = (nowNs() - game.beacon()->realNs(t)) / kNsPerMs;
      if (late > 4) std::cerr << "sorori-replay: line " << c.line << " went out " << late << " ms late\n";
    }
    // The next input waits until the window has taken this one: the pointer where it was
    // sent, the button as often pressed and released.
    const bool away = c.kind == Kind::Move && !inside;  // the window sees it or not, as it stands
    const bool taken = game.waitFor(
        [&](const Beacon& b) -> std::optional<std::int64_t> {
          if (away) pointerX = b.x, pointerY = b.y;
          if (b.x == pointerX && b.y == pointerY && b.presses >= presses && b.releases >= releases) return std::nullopt;
          return nowNs() + 100 * kNsPerMs;
        },
        nowNs() + kAnswerNs);
    if (!taken) {
      const std::string fault = "the game did not take the input (it has the pointer at " +
                                std::to_string(game.beacon() ? game.beacon()->x : -1) + ", " +
                                std::to_string(game.beacon() ? game.beacon()->y : -1) + ", sent to " +
                                std::to_string(pointerX) + ", " + std::to_string(pointerY) + ")";
      return failed(c.line, fault.c_str());
    }
    // Taken: time may go on to the next input's instant.
    holdAt(nextInput(i + 1));
  }
  XCloseDisplay(d);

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
