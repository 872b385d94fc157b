// sorori-procbench: the whole game against three bare Qt windows, measured from outside on
// the X display it runs on (a private Xvfb, see scripts/bench), and the report written as
// Markdown.
//
//   sorori-procbench --game G --bare-block A --bare-motion B --bare-title C --paths P
//                    --replay R --scenario WINNING.scn --render-bench RB --timeline-bench TB
//                    [--rounds N] [--work DIR] --out FILE
//
// Each round runs the four programs one after the other, in an order that turns with the
// round. Everything is read from outside the programs: CPU time and context switches of
// every thread from /proc, peak resident and proportional memory from /proc, and every
// paint from the X server's damage reports on the program's window (each report carries
// one rectangle the program put on screen; reports less than 2 ms apart are one paint).
// The game reaches its states through its own runtime: the stored winning run, played to
// the window by the XTest replayer, stands still after the S mark (the rest figures, the
// clock alone running), then goes on to the third P mark and parks the cursor among the
// revolving crosses (the peak figures). The bare windows rest until a click and then move
// their rectangles every 16 ms.
// CLI11 before Xlib: Xlib's macro Success would rename CLI11's exit code of the same name.
#include "cli/command_line.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleepMs(double ms) {
  if (ms <= 0) return;
  timespec ts{static_cast<time_t>(ms / 1e3), static_cast<long>(std::fmod(ms, 1e3) * 1e6)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// ---------------------------------------------------------------- processes

pid_t spawn(const std::vector<std::string>& argv, const std::string& outFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    sleepMs(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long fieldKb(const std::string& text, const std::string& key) {
  const auto at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

// CPU time and context switches of every thread of a process, summed.
struct ProcSample {
  double t = 0;
  double cpuMs = 0;
  long voluntary = 0;     // every thread: sleeps, each ended by a wake-up
  long mainVoluntary = 0;  // the thread that runs the event loop
};

ProcSample sample(pid_t pid) {
  ProcSample s;
  s.t = nowMs();
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return s;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = dir + "/" + e->d_name;
    std::istringstream sched(readFile(task + "/schedstat"));
    double ns = 0;
    sched >> ns;
    s.cpuMs += ns / 1e6;
    const std::string status = readFile(task + "/status");
    const long vol = fieldKb(status, "voluntary_ctxt_switches:");
    if (vol > 0) s.voluntary += vol;
    if (std::to_string(pid) == e->d_name && vol > 0) s.mainVoluntary = vol;
  }
  closedir(d);
  return s;
}

// ---------------------------------------------------------------- the X display

struct Report {
  double t;       // ms on the monotonic clock, when it arrived
  double server;  // ms on the X server's clock, when the server took the drawing in
  Window window;
  int x, y, w, h;
  long area() const { return static_cast<long>(w) * h; }
};

// Every window made on the display gets a damage object; every rectangle drawn into one
// arrives as a report.
class Watch {
 public:
  Watch() : d_(XOpenDisplay(nullptr)) {
    if (!d_) {
      std::fprintf(stderr, "sorori-procbench: cannot open the display\n");
      std::exit(1);
    }
    int error = 0;
    if (!XDamageQueryExtension(d_, &damageEvent_, &error)) {
      std::fprintf(stderr, "sorori-procbench: the display has no DAMAGE extension\n");
      std::exit(1);
    }
    int ev = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d_, &ev, &error, &major, &minor)) {
      std::fprintf(stderr, "sorori-procbench: the display has no XTEST extension\n");
      std::exit(1);
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    XSync(d_, False);
  }
  ~Watch() { XCloseDisplay(d_); }

  // Reads what the display reports until `until` (ms).
  void pumpUntil(double until) {
    for (;;) {
      while (XPending(d_)) take();
      const double left = until - nowMs();
      if (left <= 0) return;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::ceil(std::min(left, 5.0))));
    }
  }
  void pumpFor(double ms) { pumpUntil(nowMs() + ms); }

  // Waits until a report after `since` satisfies `ok`, at most `timeout` ms; its time.
  std::optional<double> waitFor(double since, double timeout, const std::function<bool(const Report&)>& ok) {
    const double end = nowMs() + timeout;
    std::size_t seen = 0;
    for (;;) {
      for (; seen < reports_.size(); ++seen) {
        if (reports_[seen].t >= since && ok(reports_[seen])) return reports_[seen].t;
      }
      if (nowMs() >= end) return std::nullopt;
      pumpFor(1);
    }
  }

  const std::vector<Report>& reports() const { return reports_; }
  void forget() { reports_.clear(); }

  // The program's window: the one with the most drawn.
  Window busiest() const {
    std::map<Window, long> drawn;
    for (const Report& r : reports_) drawn[r.window] += r.area();
    Window best = 0;
    long most = -1;
    for (auto [w, a] : drawn) {
      if (a > most) best = w, most = a;
    }
    return best;
  }

  // The pointer onto (x, y) of window `w`; a click there.
  void moveTo(Window w, int x, int y) {
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &ox, &oy, &child);
    XTestFakeMotionEvent(d_, DefaultScreen(d_), ox + x, oy + y, CurrentTime);
    XFlush(d_);
  }
  void click(Window w, int x, int y) {
    moveTo(w, x, y);
    pumpFor(30);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    pumpFor(20);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
  }

 private:
  void take() {
    XEvent e;
    XNextEvent(d_, &e);
    const double t = nowMs();
    if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(d_)) {
      XDamageCreate(d_, e.xcreatewindow.window, XDamageReportRawRectangles);
      XFlush(d_);
    } else if (e.type == damageEvent_ + XDamageNotify) {
      const auto& n = reinterpret_cast<const XDamageNotifyEvent&>(e);
      reports_.push_back({t, static_cast<double>(n.timestamp), n.drawable, n.area.x, n.area.y, n.area.width,
                          n.area.height});
    }
  }

  Display* d_;
  int damageEvent_ = 0;
  std::vector<Report> reports_;
};

// Paint times of window `w` that arrived between `from` and `to`, on the X server's
// clock: reports less than 2 ms apart there are one paint. The server's own times show
// when each paint reached the screen, whatever kept this process from reading them at
// once.
std::vector<double> paints(const std::vector<Report>& reports, Window w, double from, double to) {
  std::vector<double> out;
  double last = -1e9;
  for (const Report& r : reports) {
    if (r.window != w || r.t < from || r.t > to) continue;
    if (r.server - last > 2.0) out.push_back(r.server);
    last = r.server;
  }
  return out;
}

// ---------------------------------------------------------------- figures

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1);
  return v[i];
}

double mean(const std::vector<double>& v) {
  if (v.empty()) return NAN;
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

// One figure of one program over the rounds.
using Figures = std::map<std::string, std::vector<double>>;


// What one program is and how the benchmark drives it.
struct Subject {
  std::string key;    // "game", "a", "b", "c"
  std::string title;
  std::vector<std::string> argv;
  bool isGame = false;
  Figures figures;
  std::map<std::string, long> resident;  // kB per mapping at the end of its last round
};

struct Options {
  std::string game, bareBlock, bareMotion, bareTitle, paths, replay, scenario, renderBench, timelineBench, out, work = "/tmp";
  int rounds = 5;
};

// Spots in pixels of the client area.
constexpr int kWallX = 8, kWallY = 200;         // the left wall of the course
constexpr int kYesX = 328, kYesY = 288;         // "YES" on the game-over screen
constexpr int kStartX = 332, kStartY = 264;     // "ＳＴＡＲＴ" on the title
constexpr int kSMarkX = 24, kSMarkY = 400;      // the S mark
constexpr int kTimeX0 = 352, kTimeY0 = 432, kTimeX1 = 425, kTimeY1 = 465;  // the TIME box

// A report is one rectangle the program put on screen: a rectangle of its own where it
// draws through shared memory, the bounding box of the whole frame where it copies the
// frame from a pixmap of its own. These tests hold for both.
//
// The TIME box was drawn in a paint that covers it: it changes only as a second passes
// (nothing else drawn in the same frame reaches down there but a whole-window paint).
bool wholeScreen(const Report& r) { return r.w >= 600 && r.h >= 430; }
bool coversTimeBox(const Report& r) {
  return !wholeScreen(r) && r.x <= kTimeX0 + 2 && r.y <= kTimeY0 + 2 && r.x + r.w >= kTimeX1 - 2 &&
         r.y + r.h >= kTimeY1 - 2;
}
// A report from the upper area, where nothing moves before the crosses revolve.
bool amongCrosses(const Report& r) { return !wholeScreen(r) && r.y < 240 && r.x > 300; }

void writeScenario(const Options& o, const std::string& path) {
  // The winning run: through the S mark, then 7 s standing still, then on to the third P
  // mark, then parked there for as long as the round needs.
  std::ifstream in(o.scenario);
  std::ofstream out(path);
  std::string line;
  int dumps = 0;
  while (std::getline(in, line)) {
    if (line.rfind("#>", 0) == 0) continue;
    if (line.rfind("dump", 0) == 0) {
      ++dumps;
      if (dumps == 1) out << "wait 7000\n";
      if (dumps == 3) {
        out << "wait 120000\n";
        return;
      }
      continue;
    }
    out << line << '\n';
  }
}

// A window's CPU, wake-ups and paints over `ms` from now.
void measure(Watch& screen, pid_t pid, ::Window w, double ms, Figures& f, const std::string& phase,
             bool pacing) {
  const ProcSample a = sample(pid);
  screen.pumpFor(ms);
  const ProcSample b = sample(pid);
  const double wall = b.t - a.t;
  f["cpu_" + phase].push_back(100.0 * (b.cpuMs - a.cpuMs) / wall);
  f["wake_" + phase].push_back(1000.0 * static_cast<double>(b.voluntary - a.voluntary) / wall);
  f["wakemain_" + phase].push_back(1000.0 * static_cast<double>(b.mainVoluntary - a.mainVoluntary) / wall);
  const std::vector<double> p = paints(screen.reports(), w, a.t, b.t);
  f["paints_" + phase].push_back(1000.0 * static_cast<double>(p.size()) / wall);
  if (!pacing) return;
  std::vector<double> gaps;
  int close = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    gaps.push_back(p[i] - p[i - 1]);
    if (p[i] - p[i - 1] < 12.0) ++close;
  }
  f["pace_mean"].push_back(mean(gaps));
  f["pace_p99"].push_back(quantile(gaps, 0.99));
  f["pace_max"].push_back(gaps.empty() ? NAN : *std::max_element(gaps.begin(), gaps.end()));
  f["two_in_frame"].push_back(close);
}

// Resident kB of each mapped file (anonymous memory under its kind: "[heap]", "[anon]").
using Resident = std::map<std::string, long>;

Resident residentByMapping(pid_t pid) {
  Resident out;
  std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/smaps"));
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode [path]"
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode;
      f >> range >> perms >> offset >> dev >> inode;
      std::getline(f, name);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty()) name = "[anon]";
      if (name.rfind("/memfd:", 0) == 0 || name.rfind("/SYSV", 0) == 0) name = "[shared image]";
    } else if (line.rfind("Rss:", 0) == 0) {
      out[name] += std::strtol(line.c_str() + 4, nullptr, 10);
    }
  }
  return out;
}

void memory(pid_t pid, Subject& s) {
  Figures& f = s.figures;
  f["rss"].push_back(static_cast<double>(fieldKb(readFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM:")) / 1024);
  f["pss"].push_back(
      static_cast<double>(fieldKb(readFile("/proc/" + std::to_string(pid) + "/smaps_rollup"), "Pss:")) / 1024);
  s.resident = residentByMapping(pid);
}

// Touch to the first whole-screen paint that answers it, `count` times.
void touches(Watch& screen, ::Window w, bool game, int count, Figures& f) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    if (!game) {
      screen.moveTo(w, 300, 300);
      screen.waitFor(nowMs(), 200, wholeScreen);
      screen.pumpFor(30);
    }
    const double t0 = nowMs();
    screen.moveTo(w, kWallX, kWallY);
    const auto t1 = screen.waitFor(t0, 1000, [&](const Report& r) { return r.window == w && wholeScreen(r); });
    if (t1) ms.push_back(*t1 - t0);
    if (game) {
      // GAME OVER: "YES" for a fresh course, then onto the S mark to start the next run.
      screen.pumpFor(60);
      screen.moveTo(w, kYesX, kYesY);
      screen.pumpFor(40);
      const double c = nowMs();
      screen.click(w, kYesX, kYesY);
      screen.waitFor(c, 1000, wholeScreen);
      screen.pumpFor(60);
      screen.moveTo(w, kSMarkX, kSMarkY);
      screen.pumpFor(60);
    }
    if (screen.reports().size() > 200000) screen.forget();
  }
  f["touch_p99"].push_back(quantile(ms, 0.99));
  f["touch_median"].push_back(median(ms));
}

// One run of one program: everything but the paint cost.
void runOnce(Watch& screen, const Options& o, Subject& s) {
  screen.forget();
  const std::string log = o.work + "/" + s.key + ".log";
  const double t0 = nowMs();
  const pid_t pid = spawn(s.argv, log);
  const auto first = screen.waitFor(t0, 10000, wholeScreen);
  if (!first) {
    std::fprintf(stderr, "sorori-procbench: %s showed no window\n", s.title.c_str());
    stop(pid);
    return;
  }
  s.figures["first_frame"].push_back(*first - t0);
  screen.pumpFor(1500);
  const ::Window w = screen.busiest();
  pid_t replay = -1;
  if (s.isGame) {
    // The title has come to rest; the winning run from the click on ＳＴＡＲＴ.
    const std::string scn = o.work + "/bench.scn";
    writeScenario(o, scn);
    const double r0 = nowMs();
    replay = spawn({o.replay, "--pid", std::to_string(pid), scn}, o.work + "/replay.log");
    // A round that does not reach a state is left without its figures.
    const auto giveUp = [&](const char* why) {
      std::fprintf(stderr, "sorori-procbench: %s\n", why);
      stop(replay);
      stop(pid);
    };
    // The clock's first second on the course: the run is on and nothing moves.
    const auto tick1 = screen.waitFor(r0, 10000, [&](const Report& r) { return r.window == w && coversTimeBox(r); });
    if (!tick1) return giveUp("the game's clock did not start");
    screen.pumpFor(300);
    measure(screen, pid, w, 5000, s.figures, "rest", false);
    // On to the third P mark: the crosses revolve.
    const auto crosses = screen.waitFor(nowMs(), 20000, [&](const Report& r) { return r.window == w && amongCrosses(r); });
    if (!crosses) return giveUp("the crosses did not start");
    screen.pumpFor(500);
    measure(screen, pid, w, 10000, s.figures, "peak", true);
    // The clock after 60 s: its 61st change against the first, on the wall clock.
    std::vector<double> changes;
    double last = -1e9;
    screen.pumpUntil(*tick1 + 60500);
    for (const Report& r : screen.reports()) {
      if (r.window == w && r.t >= *tick1 && coversTimeBox(r) && r.t - last > 500) changes.push_back(last = r.t);
    }
    if (changes.size() >= 61) s.figures["clock"].push_back(changes[60] - changes[0] - 60000.0);
    stop(replay);
  } else {
    measure(screen, pid, w, 5000, s.figures, "rest", false);
    screen.click(w, 300, 300);
    screen.pumpFor(500);
    measure(screen, pid, w, 10000, s.figures, "peak", true);
  }
  touches(screen, w, s.isGame, 100, s.figures);
  memory(pid, s);
  stop(pid);
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Paint cost per frame at device pixel ratio `ratio`, in microseconds.
void paintCost(const Options& o, Subject& s, int ratio) {
  double us = NAN;
  if (s.isGame) {
    const std::string json = run(o.renderBench + " --benchmark_filter='BM_PaintMotionFrame/" + std::to_string(ratio) +
                                 "/1$' --benchmark_format=json --benchmark_min_time=0.5 2>/dev/null");
    const auto at = json.find("\"cpu_time\": ");
    if (at != std::string::npos) us = std::strtod(json.c_str() + at + 12, nullptr);
  } else {
    std::vector<std::string> argv = s.argv;
    std::string cmd = "QT_QPA_PLATFORM=offscreen";
    for (const std::string& a : argv) cmd += " '" + a + "'";
    cmd += " --paint-cost 3000 " + std::to_string(ratio) + " 2>/dev/null";
    us = std::strtod(run(cmd).c_str(), nullptr) / 1000.0;
  }
  s.figures["paint" + std::to_string(ratio)].push_back(us);
}

// The headless driver: milliseconds of CPU for one whole cycle of the crosses (7920 ticks)
// with the gates, the sweeper and the clock moving too (timeline_bench).
void driverCycle(const Options& o, Subject& s) {
  const std::string json = run(o.timelineBench + " --benchmark_filter='BM_CrossCycleAllMotion$' "
                               "--benchmark_format=json --benchmark_min_time=1 2>/dev/null");
  const auto at = json.find("\"cpu_time\": ");
  const double v = at == std::string::npos ? NAN : std::strtod(json.c_str() + at + 12, nullptr);
  const auto unit = json.find("\"time_unit\": \"", at == std::string::npos ? 0 : at);
  double ms = v;
  if (unit != std::string::npos) {
    const std::string u = json.substr(unit + 14, 2);
    if (u == "ns") ms = v / 1e6;
    else if (u == "us") ms = v / 1e3;
    else if (u == "s\"") ms = v * 1e3;
  }
  s.figures["driver_cycle"].push_back(ms);
}

// ---------------------------------------------------------------- the report

std::string fmt(double v, int digits) {
  if (std::isnan(v)) return "–";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

std::string cell(const std::vector<double>& v, int digits) {
  if (v.empty()) return "–";
  std::vector<double> ok;
  for (double x : v)
    if (!std::isnan(x)) ok.push_back(x);
  if (ok.empty()) return "–";
  const auto [lo, hi] = std::minmax_element(ok.begin(), ok.end());
  return fmt(median(ok), digits) + " (" + fmt(*lo, digits) + "–" + fmt(*hi, digits) + ")";
}

double med(const Subject& s, const std::string& key) {
  const auto it = s.figures.find(key);
  return it == s.figures.end() ? NAN : median(it->second);
}

std::string firstLine(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      const auto colon = line.find(':');
      std::string v = colon == std::string::npos ? line : line.substr(colon + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(v.begin());
      return v;
    }
  }
  return "?";
}

struct Budget {
  std::string what;
  std::string limit;
  bool holds;
  std::string measured;
};

void writeReport(const Options& o, const std::vector<Subject>& subjects, const std::string& profile, double minutes) {
  const Subject& g = subjects[0];
  const Subject& a = subjects[1];
  const Subject& b = subjects[2];
  const Subject& c = subjects[3];
  std::ofstream out(o.out);
  utsname u{};
  uname(&u);
  const std::string cpuinfo = readFile("/proc/cpuinfo");
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const std::string meminfo = readFile("/proc/meminfo");
  time_t now = time(nullptr);
  char date[64];
  strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));

  out << "# Performance\n\n"
      << "*Written by `scripts/bench` on " << date << "; do not edit by hand: run the command again.*\n\n"
      << "The game (`sorori-maze`) beside three bare Qt 6 Widgets windows written for the comparison, in the same "
         "run, "
      << o.rounds << " interleaved rounds, each figure the median over the rounds with the lowest and highest "
      << "round in brackets. The whole run took " << fmt(minutes, 1) << " minutes.\n\n"
      << "## Machine\n\n"
      << "- CPU: " << firstLine(cpuinfo, "model name") << ", " << cores << " logical cores\n"
      << "- Memory: " << fieldKb(meminfo, "MemTotal:") / 1024 << " MiB\n"
      << "- Kernel: " << u.sysname << " " << u.release << "; Debian " << readFile("/etc/debian_version").substr(0, 8)
      << "\n- Display: a private Xvfb (1024 x 768, 24 bits, no window manager); Qt "
      << run("qtpaths6 --qt-version 2>/dev/null | tr -d '\\n'") << " on xcb\n"
      << "- Load average when the run ended: " << readFile("/proc/loadavg").substr(0, 14) << "\n\n";

  out << "## Method\n\n"
      << "- **(a)** `bare-block`: a 657 x 477 window that moves one 17 x 49 block 2 pixels per 16 ms tick, "
         "repainting its old and new rectangle. Like the course, every bare window keeps a clock: once a second "
         "they draw the seconds anew (as bars, without a font) in a box where the course shows its TIME; at "
         "rest that is all they do, as the game at rest does nothing but its clock.\n"
      << "- **(b)** `bare-motion`: the same window moving, every 16 ms, the rectangles the course moves at its "
         "peak: the three gates and both crosses (centres and arms), their sizes and paths recorded from the "
         "course's own timers on the headless runtime by `sorori-course-paths`, flat-filled with the same "
         "two-pixel bevel, repainting only their old and new rectangles. It moves gates and crosses together, more "
         "than the game ever does at once (the third P mark stops the gates as it starts the crosses).\n"
      << "- **(c)** `bare-title`: (a) with the title screen's three texts (ソロリメイズ, ＳＴＡＲＴ, 操作説明) drawn under "
         "its block and clock in the game's font, the face the designs name standing in for by IPA P Gothic at 64 "
         "pixels, as the game does. What every Qt window that shows Japanese text pays (fontconfig, FreeType, the "
         "face's file mapped, HarfBuzz shaping, the glyph cache) is in (c) and not in (a): (c) is the floor for the "
         "game's memory and first frame.\n"
      << "- **The game** is driven through its own runtime: `sorori-replay` plays the stored winning run "
         "(`tests/scenarios/solver/winning_run.scn`) to the real window by XTest: the click on ＳＴＡＲＴ, the S "
         "mark, then 7 s standing still (**rest**: the run is on, only the clock ticks), then on to the third P "
         "mark, where the cursor stays among the revolving crosses (**peak**). The bare windows rest until a "
         "click, then move (**peak**).\n"
      << "- **CPU** is the time on a CPU of every thread of the process (`/proc/PID/task/*/schedstat`) per wall "
         "second, over 5 s at rest and 10 s at peak; **wake-ups** are voluntary context switches (each sleep ends "
         "in one) of every thread, and of the thread that runs the event loop alone.\n"
      << "- **Paints** are read from the X server: each program's window has a DAMAGE object; each report "
         "carries the X server's time of the drawing, and reports less than 2 ms apart on that clock are one "
         "paint. **Pacing** is the time between paints at peak over 10 s, on the server's clock (whole "
         "milliseconds); \"two paints in a frame\" counts paints less than 12 ms after the one before.\n"
      << "- **Transfer**: the bare windows put their pixels on screen as Qt does by default on X11, through a "
         "shared-memory image; the game writes them over its X connection (see \"What it means\").\n"
      << "- **First frame**: from just before exec to the first report of a whole-window paint. **Touch**: the "
         "pointer is put onto the left wall (the game: among the crosses, then on each fresh course after the S "
         "mark; the bare windows: their leftmost 16 pixels, which repaint the whole window in another colour) "
         "and the time to the first whole-window paint is taken, 100 times a round.\n"
      << "- **Clock**: the TIME box is repainted as each second passes; its 61st repaint against its first, "
         "minus 60 s.\n"
      << "- **Memory**: peak resident set (`VmHWM`) and proportional set (`Pss` of `smaps_rollup`) at the end of "
         "the round.\n"
      << "- **Paint cost**: CPU per frame drawing a 16 ms step of everything moving into an image of device pixel "
         "ratio 1 and 2, in-process: the game's window renderer (`render_bench`, BM_PaintMotionFrame, the "
         "runtime stepping the gates, crosses and clock), the bare windows their own drawing of the same "
         "rectangles (`--paint-cost`).\n\n";

  struct Row {
    const char* label;
    const char* key;
    int digits;
  };
  const Row rows[] = {
      {"CPU at rest, % of a core", "cpu_rest", 2},
      {"CPU at peak, % of a core", "cpu_peak", 2},
      {"Wake-ups at rest, per s (all threads)", "wake_rest", 1},
      {"Wake-ups at peak, per s (all threads)", "wake_peak", 1},
      {"Wake-ups at peak, per s (event-loop thread)", "wakemain_peak", 1},
      {"Paints at peak, per s", "paints_peak", 1},
      {"Two paints in a frame, at peak in 10 s", "two_in_frame", 0},
      {"Pacing at peak: mean, ms", "pace_mean", 2},
      {"Pacing at peak: p99, ms", "pace_p99", 2},
      {"Pacing at peak: max, ms", "pace_max", 2},
      {"Peak RSS, MiB", "rss", 1},
      {"PSS, MiB", "pss", 1},
      {"Exec to first frame, ms", "first_frame", 1},
      {"Touch to whole-window frame: median, ms", "touch_median", 2},
      {"Touch to whole-window frame: p99 of 100, ms", "touch_p99", 2},
      {"Clock minus wall time after 60 s, ms", "clock", 0},
      {"Paint cost per frame at ratio 1, µs", "paint1", 1},
      {"Paint cost per frame at ratio 2, µs", "paint2", 1},
      {"Driver: one cross cycle (7920 ticks, everything moving), ms of CPU", "driver_cycle", 2},
  };
  out << "## Figures\n\n| figure | game | (a) bare block | (b) bare motion | (c) bare title |\n|---|---|---|---|---|\n";
  for (const Row& r : rows) {
    out << "| " << r.label;
    for (const Subject* s : {&g, &a, &b, &c}) {
      const auto it = s->figures.find(r.key);
      out << " | " << (it == s->figures.end() ? "–" : cell(it->second, r.digits));
    }
    out << " |\n";
  }

  // The budgets, each a ratio: of the game's median to a bare window's median in this run, or
  // of the game's own period and of the wall time, which a slower machine that keeps up keeps
  // as well. No budget is a time of its own, which a slower machine with the same code would
  // miss; the driver's cross cycle, measured by no bare window, is a figure only.
  const double peakMainWake = med(g, "wakemain_peak");
  const auto ratioBudget = [&](const std::string& what, const char* key, double factor, const Subject& floor,
                               const char* floorName, int digits, const std::string& unit) {
    const double game = med(g, key), base = med(floor, key);
    const int factorDigits = factor == std::floor(factor) ? 0 : factor * 10 == std::floor(factor * 10) ? 1 : 2;
    return Budget{what + " ≤ " + fmt(factor, factorDigits) + " × " + floorName,
                  fmt(factor * base, digits) + " " + unit, game <= factor * base,
                  fmt(game, digits) + " " + unit + " = " + fmt(game / base, 2) + " × " + floorName};
  };
  constexpr double kPeriodMs = 16;  // the game's timer period, the frame its paints keep
  std::vector<Budget> budgets = {
      ratioBudget("CPU at peak", "cpu_peak", 1.25, b, "(b)", 2, "%"),
      ratioBudget("CPU at peak", "cpu_peak", 2, a, "(a)", 2, "%"),
      ratioBudget("CPU at rest", "cpu_rest", 1.2, a, "(a)", 2, "%"),
      {"Event-loop wake-ups at peak ≤ 1.03 × one per timer phase per period (crosses 62.5/s + clock 1/s)",
       fmt(63.5 * 1.03, 1) + " /s", peakMainWake <= 63.5 * 1.03,
       fmt(peakMainWake, 1) + " /s = " + fmt(peakMainWake / 63.5, 3) + " × the timer phases"},
      {"At most one paint per frame at peak", "0 in 10 s", med(g, "two_in_frame") == 0,
       fmt(med(g, "two_in_frame"), 0) + " in 10 s"},
      ratioBudget("Peak RSS", "rss", 1.2, a, "(a)", 1, "MiB"),
      ratioBudget("Peak RSS", "rss", 1.1, c, "(c)", 1, "MiB"),
      ratioBudget("First frame", "first_frame", 1.25, a, "(a)", 1, "ms"),
      ratioBudget("First frame", "first_frame", 1.1, c, "(c)", 1, "ms"),
      // The game-over screen drawn whole, text and all, against (c) repainting its whole
      // window with its texts: the screen change is allowed as much again.
      ratioBudget("Touch to game-over frame p99", "touch_p99", 2, c, "(c)", 2, "ms"),
      {"Pacing mean within 1.25 % of the 16 ms period",
       fmt(kPeriodMs * 0.9875, 2) + "–" + fmt(kPeriodMs * 1.0125, 2) + " ms",
       std::abs(med(g, "pace_mean") / kPeriodMs - 1) <= 0.0125,
       fmt(med(g, "pace_mean"), 2) + " ms = " + fmt(med(g, "pace_mean") / kPeriodMs, 4) + " × the period"},
      ratioBudget("Pacing p99", "pace_p99", 1.1, b, "(b)", 2, "ms"),
      {"Clock within 0.083 % of the wall time over 60 s", "±50 ms", std::abs(med(g, "clock")) <= 60000.0 / 1200,
       fmt(med(g, "clock"), 0) + " ms = " + fmt(100 * med(g, "clock") / 60000, 3) + " %"},
  };
  out << "\n## Budgets\n\n| budget | limit in this run | the game | holds |\n|---|---|---|---|\n";
  int failing = 0;
  for (const Budget& x : budgets) {
    out << "| " << x.what << " | " << x.limit << " | " << x.measured << " | " << (x.holds ? "yes" : "**no**")
        << " |\n";
    failing += !x.holds;
  }
  out << "\n## What it means\n\n";
  if (failing == 0) {
    out << "Every budget holds in this run.\n\n";
  } else {
    out << failing << " of " << budgets.size()
        << " budgets do not hold in this run (marked **no** above); the profile below shows where the game's "
           "time goes at peak.\n\n";
  }
  out << "- CPU figures are small fractions of a core; at rest every program mostly sleeps, so a few "
         "hundredths of a per cent swing the ratio. The spread in brackets shows how much the rounds differ "
         "on this machine.\n"
      << "- The game's event-loop thread should wake once per 16 ms for the crosses (one timer phase: the "
         "third P mark starts both crosses at once) and once a second for the clock; its paints should come at "
         "most one per 16 ms frame. Xvfb has no vertical blank, so the frame is the game's own 16 ms period.\n"
      << "- In this run the game's event-loop thread woke " << fmt(med(g, "wakemain_peak") / med(g, "paints_peak"), 2)
      << " times per paint at peak, (b)'s " << fmt(med(b, "wakemain_peak") / med(b, "paints_peak"), 2)
      << " and (a)'s " << fmt(med(a, "wakemain_peak") / med(a, "paints_peak"), 2)
      << ". A Qt window drawing through a shared-memory image waits, before each paint, for the X server to "
         "finish reading the part it put on screen the frame before (a round trip, and a second wake-up per "
         "frame); the game sends its pixels over the connection instead, with a send buffer large enough for a "
         "frame of the crosses, and wakes only for its ticks.\n"
      << "- The other threads of a Qt program on xcb (the X event reader) wake for the X server's replies; "
         "they are counted in \"all threads\" for every program alike.\n"
      << "- The paint cost is the drawing alone, without the X server's copy to the screen.\n"
      << "- The driver's cross cycle is the CPU time of the headless driver alone, which no bare window "
         "measures: a figure to follow from run to run on one machine, not a budget.\n";
  // Mappings where the game holds more resident memory than a bare window, the largest first.
  for (const Subject* floor : {&a, &c}) {
    std::vector<std::pair<long, std::string>> more;
    long total = 0;
    for (const auto& [name, kb] : g.resident) {
      const auto it = floor->resident.find(name);
      const long diff = kb - (it == floor->resident.end() ? 0 : it->second);
      if (diff != 0) more.emplace_back(diff, name);
      total += diff;
    }
    for (const auto& [name, kb] : floor->resident) {
      if (!g.resident.count(name)) more.emplace_back(-kb, name), total -= kb;
    }
    std::sort(more.begin(), more.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    const std::string k = "(" + floor->key + ")";
    if (!more.empty()) {
      out << "\n## Where the game's memory goes beyond " << k << "'s\n\n"
          << "Resident memory per mapping at the end of the last round (`/proc/PID/smaps`), the game's less "
          << k << "'s, the largest differences; in all " << fmt(static_cast<double>(total) / 1024, 1) << " MiB.\n\n"
          << "| mapping | game, kB | " << k << ", kB | more, kB |\n|---|---|---|---|\n";
      for (std::size_t i = 0; i < more.size() && i < 10; ++i) {
        const std::string& name = more[i].second;
        const auto gi = g.resident.find(name);
        const auto fi = floor->resident.find(name);
        out << "| `" << name << "` | " << (gi == g.resident.end() ? 0 : gi->second) << " | "
            << (fi == floor->resident.end() ? 0 : fi->second) << " | " << more[i].first << " |\n";
      }
    }
  }
  if (!profile.empty()) {
    out << "\n## Where the game's time goes at peak\n\n"
        << "`perf record` on the game for 5 s among the revolving crosses (last round), the busiest symbols by "
           "their own samples:\n\n```\n"
        << profile << "```\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  constexpr const char* kUsage =
      "usage: sorori-procbench --game G --bare-block A --bare-motion B --bare-title C --paths P --replay R "
      "--scenario WINNING.scn --render-bench RB --timeline-bench TB [--rounds N] [--work DIR] --out FILE\n";
  CLI::App cli("The whole game against three bare Qt windows, measured from outside on the X display it runs on,\n"
               "the report written as Markdown. Run it through scripts/bench.",
               "sorori-procbench");
  sorori::cli::useHouseHelp(cli, kUsage, "");
  const std::pair<const char*, std::string*> paths[] = {
      {"--game", &o.game},          {"--bare-block", &o.bareBlock},         {"--bare-motion", &o.bareMotion},
      {"--bare-title", &o.bareTitle}, {"--paths", &o.paths},                {"--replay", &o.replay},
      {"--scenario", &o.scenario},  {"--render-bench", &o.renderBench},     {"--timeline-bench", &o.timelineBench},
      {"--out", &o.out},            {"--work", &o.work},
  };
  for (const auto& [name, into] : paths) cli.add_option(name, *into)->type_name("PATH");
  cli.add_option_function<std::string>(
         "--rounds",
         [&](const std::string& v) {
           if (!sorori::cli::wholeNumber(v, o.rounds, 1000) || o.rounds < 1) {
             throw CLI::ValidationError("--rounds wants a whole number from 1 to 1000, not \"" + v + "\"");
           }
         },
         "interleaved rounds (5 unless given)")
      ->type_name("N");
  cli.allow_extras();
  const auto refuse = [&](const CLI::ParseError& e) {
    if (dynamic_cast<const CLI::ValidationError*>(&e)) {
      std::fprintf(stderr, "sorori-procbench: %s\n", e.what());
    } else {
      std::fputs(kUsage, stderr);
    }
    return 2;
  };
  if (const auto stop = sorori::cli::parse(cli, argc, argv, refuse)) return *stop;
  if (const std::vector<std::string> extra = cli.remaining(); !extra.empty()) {
    std::fprintf(stderr, "sorori-procbench: %s\n", sorori::cli::unknownArgument(extra.front()).c_str());
    return 2;
  }
  if (o.game.empty() || o.bareBlock.empty() || o.bareMotion.empty() || o.bareTitle.empty() || o.paths.empty() ||
      o.replay.empty() || o.scenario.empty() || o.renderBench.empty() || o.timelineBench.empty() || o.out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const double start = nowMs();
  std::vector<Subject> subjects = {
      {"game", "the game", {o.game}, true, {}},
      {"a", "(a) bare block", {o.bareBlock}, false, {}},
      {"b", "(b) bare motion", {o.bareMotion, o.paths}, false, {}},
      {"c", "(c) bare title", {o.bareTitle}, false, {}},
  };
  Watch screen;
  for (int round = 0; round < o.rounds; ++round) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      Subject& s = subjects[(static_cast<std::size_t>(round) + k) % subjects.size()];
      std::fprintf(stderr, "round %d/%d: %s\n", round + 1, o.rounds, s.title.c_str());
      runOnce(screen, o, s);
      for (int ratio : {1, 2}) paintCost(o, s, ratio);
      if (s.isGame) driverCycle(o, s);
    }
  }
  // A profile of the game at peak, where perf can sample here.
  std::string profile;
  {
    screen.forget();
    const pid_t pid = spawn({o.game}, o.work + "/game-profile.log");
    screen.waitFor(nowMs() - 1, 10000, wholeScreen);
    screen.pumpFor(1500);
    const std::string scn = o.work + "/bench.scn";
    writeScenario(o, scn);
    const pid_t replay = spawn({o.replay, "--pid", std::to_string(pid), scn}, o.work + "/replay.log");
    const ::Window w = screen.busiest();
    if (screen.waitFor(nowMs(), 30000, [&](const Report& r) { return r.window == w && amongCrosses(r); })) {
      screen.pumpFor(500);
      const std::string data = o.work + "/perf.data";
      const pid_t perf = spawn({"/usr/bin/perf", "record", "-F", "999", "-g", "-o", data, "-p", std::to_string(pid),
                                "--", "sleep", "5"},
                               o.work + "/perf.log");
      screen.pumpFor(5500);
      waitpid(perf, nullptr, 0);
      profile = run("perf report -i " + data +
                    " --no-children --sort dso,symbol --stdio -g none --percent-limit 1.5 2>/dev/null | grep '%' | "
                    "head -25 | cut -c1-110");
    }
    stop(replay);
    stop(pid);
  }
  writeReport(o, subjects, profile, (nowMs() - start) / 60000.0);
  std::fprintf(stderr, "sorori-procbench: wrote %s\n", o.out.c_str());
  return 0;
}
