// The course in a real window on the xcb platform with real timers: the stored winning run
// is played up to the third P mark, the cursor leaves the window, and the crosses revolve
// for 60 s. Every tick the window ran, and every input it took, is seen with its logical
// time; the same inputs at the same times in a headless runtime must give exactly the
// same ticks at the same times.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <QGuiApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/runtime.h"
#include "script/reader.h"

namespace {

constexpr std::int64_t kAmongTheCrossesMs = 60'000;

struct Tick {
  std::string timer;
  std::int64_t t;
  bool operator==(const Tick&) const = default;
};

// Ticks and inputs of one runtime, each at its logical time.
struct Timeline : rt::Observer {
  std::vector<Tick> ticks;
  std::vector<rt::Input> inputs;
  // The window's event loop ends once a tick at this logical time or later has run.
  std::int64_t stopAt = INT64_MAX;
  void tick(const rt::Control& timer, std::int64_t t) override {
    ticks.push_back({timer.form().name() + "." + timer.displayName(), t});
    if (t >= stopAt) QCoreApplication::exit(0);
  }
  void input(const rt::Input& i) override { inputs.push_back(i); }
};

// A mouse report of the stored run at its logical time: a move, or a click (move, press,
// release) at a point of whole pixels.
struct Report {
  std::int64_t t;
  int x, y;  // twips
  bool click;
};

// The reports of a scenario of ticks, waits, moves and clicks (dumps skipped).
std::vector<Report> readReports(const std::string& path) {
  using sorori::scenario::Verb;
  std::ifstream in(path);
  auto script = sorori::scenario::readScript(in, path);
  if (const auto* f = std::get_if<sorori::scenario::Fault>(&script)) {
    ADD_FAILURE() << path << ": " << f->describe();
    return {};
  }
  std::vector<Report> out;
  std::int64_t t = 0;
  for (const sorori::scenario::Command& c : std::get<std::vector<sorori::scenario::Command>>(script)) {
    if (c.verb == Verb::Tick || c.verb == Verb::Wait) {
      t += c.spanMs();
    } else if (c.verb == Verb::Move || c.verb == Verb::Click) {
      out.push_back({t, c.x, c.y, c.verb == Verb::Click});
    } else if (c.verb != Verb::Dump) {
      ADD_FAILURE() << path << ": line " << c.line << ": " << sorori::scenario::verbName(c.verb) << " is not played";
    }
  }
  return out;
}

void sendMouse(QWidget& w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// The third P mark is passed and the run goes on: the crosses revolve.
bool crossesRevolve(const rt::Runtime& runtime) {
  const rt::Form* f = runtime.currentForm();
  return f && f->name() == sorori::kCourseScreen && f->variable("Pass13") == 1;
}

// Plays `reports` to the window at their logical times until the crosses revolve, then
// takes the cursor out of the window and lets the course run on.
class Player {
 public:
  Player(rt::qt::QtHost& host, rt::Runtime& runtime, Timeline& timeline, std::vector<Report> reports)
      : host_(host), runtime_(runtime), timeline_(timeline), reports_(std::move(reports)) {}

  void start() { next(); }
  std::int64_t crossesFrom() const { return crossesFrom_; }

 private:
  void next() {
    if (i_ >= reports_.size()) {
      ADD_FAILURE() << "the stored run ended before the crosses revolved";
      QCoreApplication::exit(1);
      return;
    }
    // Logical time t is real time t + paused on the host's clock.
    const std::int64_t wait = reports_[i_].t + host_.paused() - host_.now();
    QTimer::singleShot(static_cast<int>(std::max<std::int64_t>(wait, 0)), Qt::PreciseTimer, [this] { deliver(); });
  }

  void deliver() {
    const Report& r = reports_[i_++];
    QWidget& w = host_.window();
    const QPointF at(r.x / rt::kTwipsPerPixel, r.y / rt::kTwipsPerPixel);
    sendMouse(w, QEvent::MouseMove, at);
    if (r.click) {
      sendMouse(w, QEvent::MouseButtonPress, at);
      sendMouse(w, QEvent::MouseButtonRelease, at);
    }
    if (!crossesRevolve(runtime_)) {
      next();
      return;
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    crossesFrom_ = runtime_.now();
    timeline_.stopAt = crossesFrom_ + kAmongTheCrossesMs;
  }

  rt::qt::QtHost& host_;
  rt::Runtime& runtime_;
  Timeline& timeline_;
  std::vector<Report> reports_;
  std::size_t i_ = 0;
  std::int64_t crossesFrom_ = -1;
};

// The same inputs at the same logical times, headless.
Timeline replayHeadless(const std::vector<rt::Input>& inputs, std::int64_t until) {
  rt::Host none;
  sorori::Program program(none);
  rt::Runtime& runtime = program.runtime();
  Timeline seen;
  runtime.observe(seen);
  program.start();
  for (const rt::Input& i : inputs) {
    runtime.advanceTo(i.t);
    switch (i.kind) {
      case rt::Input::Kind::Move: runtime.mouseMove(i.x, i.y); break;
      case rt::Input::Kind::Leave: runtime.mouseLeave(); break;
      case rt::Input::Kind::Press: runtime.mousePress(); break;
      case rt::Input::Kind::Release: runtime.mouseRelease(); break;
      case rt::Input::Kind::Resize: runtime.userResize(i.x, i.y); break;
      case rt::Input::Kind::Close: runtime.userClose(); break;
    }
  }
  runtime.advanceTo(until);
  runtime.unobserve(seen);
  return seen;
}

TEST(RealWindowTimeline, SixtySecondsAmongTheCrossesTickExactlyAsTheDriver) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  // The X pointer waits outside the window: the only inputs are the run's.
  QCursor::setPos(1020, 760);

  rt::qt::QtHost host;
  sorori::Program program(host);
  rt::Runtime& runtime = program.runtime();
  Timeline window;
  runtime.observe(window);
  host.attach(runtime);
  program.start();
  Player player(host, runtime, window, readReports(SORORI_WINNING_RUN));
  player.start();
  ASSERT_EQ(host.exec(), 0);
  const std::int64_t end = runtime.now();
  runtime.unobserve(window);

  ASSERT_GE(player.crossesFrom(), 0);
  EXPECT_GE(end - player.crossesFrom(), kAmongTheCrossesMs);
  EXPECT_TRUE(crossesRevolve(runtime)) << "the run was lost in the window";

  const Timeline driver = replayHeadless(window.inputs, end);
  // Among the crosses at least one chain ticks every 16 ms.
  const auto among = std::count_if(window.ticks.begin(), window.ticks.end(),
                                   [&](const Tick& k) { return k.t > player.crossesFrom(); });
  EXPECT_GE(among, kAmongTheCrossesMs / rt::Runtime::kMinimumTimerPeriodMs);
  EXPECT_EQ(driver.ticks.size(), window.ticks.size());
  const auto [w, d] = std::mismatch(window.ticks.begin(), window.ticks.end(), driver.ticks.begin(), driver.ticks.end());
  if (w != window.ticks.end() || d != driver.ticks.end()) {
    ADD_FAILURE() << "tick " << (w - window.ticks.begin()) << " differs: window "
                  << (w != window.ticks.end() ? w->timer + "@" + std::to_string(w->t) : "(none)") << ", driver "
                  << (d != driver.ticks.end() ? d->timer + "@" + std::to_string(d->t) : "(none)");
  }
  std::printf("%zu ticks and %zu inputs over %lld ms of logical time (%lld ms among the crosses), %lld ms paused\n",
              window.ticks.size(), window.inputs.size(), static_cast<long long>(end),
              static_cast<long long>(end - player.crossesFrom()), static_cast<long long>(host.paused()));
}

}  // namespace
