// ソロリメイズ in a web page: the program on the web host, one canvas. The page's host
// script (runtime/web/canvas_host.js) calls these functions with the page's monotonic
// clock in milliseconds and pointer positions in CSS pixels of the canvas.

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/program.h"
#include "app/runs/run_format.h"
#include "app/screen_status.h"
#include "app/web/page_runs.h"
#include "app/web/page_texts.h"
#include "runtime/drawn_pointers.h"
#include "runtime/web/js_canvas.h"
#include "runtime/web/page_calls.h"
#include "runtime/web/web_host.h"

// clang-format off
EM_JS(void, sorori_js_status, (const char* text, int length), {
  Module.sororiHost.status(UTF8ToString(text, length));
});
// The page's run controls (app/web/runs.js) hear of each run's end and each new best.
EM_JS(void, sorori_js_run_ended, (), { if (Module.sororiRuns) Module.sororiRuns.runEnded(); });
EM_JS(void, sorori_js_best_changed, (), { if (Module.sororiRuns) Module.sororiRuns.bestChanged(); });
// Something changed outside the page's own calls (a button of the run controls): the
// page draws it at its next display frame.
EM_JS(void, sorori_js_schedule, (), { Module.sororiHost.schedule(); });
EM_JS(void, sorori_js_pointer_drawn, (int look, int x, int y), {
  if (Module.sororiRuns) Module.sororiRuns.pointerDrawn(look, x, y);
});
// clang-format on

namespace {

// The page's one game: its host and, while it runs, its program. "Start again" after the
// end makes a fresh program on the same host.
class WebGame {
 public:
  void start(std::int64_t now) {
    runs_.unwatch();
    if (race_) race_->unwatch();
    host_.detach();
    program_.reset();
    program_.emplace(host_);
    host_.attach(program_->runtime(), now);
    runs_.watch(*program_);
    if (race_) race_->watch(*program_);
    program_->start();
    // A run to watch plays from the fresh program's start; the player's pointer takes
    // over after its last input.
    if (watch_) host_.play(sorori::web::scriptedInputs(*watch_));
    watch_.reset();
  }
  rt::web::WebHost& host() { return host_; }
  sorori::web::PageRuns& runs() { return runs_; }

  // The run file in `in_` to be watched (or raced) from the next start; false with the
  // reason in error() when it cannot be played.
  bool watchNext() {
    auto read = sorori::web::readRun(in_, "the run");
    if (auto* why = std::get_if<std::string>(&read)) return refused(*why);
    race_.reset();
    watch_ = std::get<sorori::CheckedRun>(std::move(read)).timeline;
    return true;
  }
  bool raceNext() {
    auto read = sorori::web::readRun(in_, "the run");
    if (auto* why = std::get_if<std::string>(&read)) return refused(*why);
    auto& track = std::get<sorori::CheckedRun>(read).ghost;
    if (auto* why = std::get_if<std::string>(&track)) return refused(*why);
    watch_.reset();
    race_.emplace(std::get<sorori::GhostTrack>(std::move(track)));
    return true;
  }
  void stopRace() {
    if (race_) race_->unwatch();
    race_.reset();
    host_.showPointer(rt::PointerLook::Ghost, std::nullopt);
    tellPointers();
  }
  // The drawn pointers follow the watched run's cursor and the raced run's ghost as they
  // stand at real time `now`.
  void follow(std::int64_t now) {
    lastSeen_ = now;
    const rt::Form* form = host_.form();
    host_.showPointer(rt::PointerLook::Watched,
                      host_.playing() && form ? rt::cursorOf(form->runtime()) : std::nullopt);
    std::optional<rt::Point> ghost;
    if (race_) {
      if (const auto p = race_->at(host_.logical(now))) ghost = rt::Point{p->x, p->y};
    }
    host_.showPointer(rt::PointerLook::Ghost, ghost);
    host_.showPointer(rt::PointerLook::Cursor, touchCursor_ && form ? rt::cursorOf(form->runtime()) : std::nullopt);
    tellPointers();
  }
  // While a finger steers the cursor (it hides what it steers), the game draws the cursor.
  void drawCursor(bool on, std::int64_t now) {
    touchCursor_ = on;
    follow(now);
  }
  // The real time of the next wake-up: the host's, and every display frame while a ghost
  // runs (it moves by itself).
  std::optional<std::int64_t> nextWake() const {
    auto wake = host_.nextWake();
    if (host_.pointers().at(rt::PointerLook::Ghost) && !host_.hidden() && !host_.ended()) {
      const std::int64_t frame = lastSeen_ + rt::Runtime::kMinimumTimerPeriodMs;
      wake = wake ? std::min(*wake, frame) : frame;
    }
    return wake;
  }

  // Text handed in by the page, and handed out to it.
  std::string& in() { return in_; }
  std::string& out() { return out_; }
  std::string& error() { return error_; }

  // Tells the page where the drawn pointers stand, when that has changed.
  void tellPointers() {
    for (std::size_t i = 0; i < rt::kPointerLooks; ++i) {
      const auto& at = host_.pointers().at(static_cast<rt::PointerLook>(i));
      if (at == toldPointers_[i]) continue;
      toldPointers_[i] = at;
      sorori_js_pointer_drawn(static_cast<int>(i), at ? at->x : -1, at ? at->y : -1);
    }
  }

  // Tells the page the screen on view in words, when they have changed.
  void tellStatus() {
    std::string now = program_ ? sorori::screenStatus(*program_) : std::string();
    if (now == told_) return;
    told_ = std::move(now);
    sorori_js_status(told_.data(), static_cast<int>(told_.size()));
  }

 private:
  bool refused(const std::string& why) {
    error_ = why;
    return false;
  }

  rt::web::JsCanvas canvas_;
  rt::web::JsPage page_;
  rt::web::WebHost host_{canvas_, page_};
  std::optional<sorori::Program> program_;  // after the host: destroyed before it
  std::string told_;
  // After the program: they stop watching it before it goes.
  sorori::web::PageRuns runs_{{std::string(SORORI_VERSION) + " in a web page", &sorori::utcNow,
                               [this] { return host_.playing(); },
                               [this](std::function<void()> task) { host_.afterNextPaint(std::move(task)); }},
                              {[](const sorori::web::PageRuns::Run&) { sorori_js_run_ended(); },
                               [](const sorori::BestRun&) { sorori_js_best_changed(); }}};
  std::optional<sorori::web::PageRace> race_;
  std::optional<sorori::ReplayScript> watch_;
  std::string in_, out_, error_;
  std::int64_t lastSeen_ = 0;  // the real time of the last wake-up
  bool touchCursor_ = false;  // drawCursor()
  std::array<std::optional<rt::Point>, rt::kPointerLooks> toldPointers_{};
};

WebGame& game() {
  static WebGame g;
  return g;
}

std::int64_t ms(double now) { return static_cast<std::int64_t>(std::floor(now)); }

using rt::web::PointerInput;
using sorori::web::PageText;

// After every wake-up: the drawn pointers where they stand now, the screen's words.
void woken(std::int64_t now) {
  game().follow(now);
  game().tellStatus();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void sorori_start(double now, double ratio) {
  game().host().setRatio(ratio);
  game().start(ms(now));
  woken(ms(now));
}

EMSCRIPTEN_KEEPALIVE void sorori_frame(double now) {
  // The pointers are placed for this moment before it is drawn.
  game().host().advance(ms(now));
  game().follow(ms(now));
  game().host().frame(ms(now));
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE void sorori_advance(double now) {
  game().host().advance(ms(now));
  woken(ms(now));
}

EMSCRIPTEN_KEEPALIVE void sorori_hide(double now) { game().host().hide(ms(now)); }

EMSCRIPTEN_KEEPALIVE void sorori_show(double now) {
  game().host().show(ms(now));
  woken(ms(now));
}

// `kind` is a PointerInput.
EMSCRIPTEN_KEEPALIVE void sorori_pointer(int kind, double now, double x, double y) {
  rt::web::WebHost& host = game().host();
  switch (static_cast<PointerInput>(kind)) {
    case PointerInput::Move:
      host.pointerMove(ms(now), x, y);
      break;
    case PointerInput::Down:
      host.pointerDown(ms(now), x, y);
      break;
    case PointerInput::Up:
      host.pointerUp(ms(now), x, y);
      break;
    case PointerInput::Leave:
      host.pointerLeave(ms(now));
      break;
  }
  woken(ms(now));
}

// `on`: the cursor is drawn where the game has it (a finger steers it), else not.
EMSCRIPTEN_KEEPALIVE void sorori_draw_cursor(int on, double now) { game().drawCursor(on != 0, ms(now)); }

EMSCRIPTEN_KEEPALIVE double sorori_next_wake() {
  const auto wake = game().nextWake();
  return wake ? static_cast<double>(*wake) : -1.0;
}

EMSCRIPTEN_KEEPALIVE int sorori_damaged() { return game().host().damaged() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void sorori_set_ratio(double ratio) { game().host().setRatio(ratio); }

EMSCRIPTEN_KEEPALIVE void sorori_repaint() { game().host().repaintAll(); }

// ---------------------------------------------------------------- runs

// Room for `size` bytes of text from the page (a run file), read by the calls below.
EMSCRIPTEN_KEEPALIVE char* sorori_text_in(int size) {
  std::string& in = game().in();
  in.assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return in.data();
}

// The run file handed in is watched (1) or raced (1) from the next start; 0 when it
// cannot be played, the reason being the error text.
EMSCRIPTEN_KEEPALIVE int sorori_watch_next() { return game().watchNext() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int sorori_race_next() { return game().raceNext() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void sorori_stop_race() {
  // The ghost goes now, not at the next wake-up.
  game().stopRace();
  sorori_js_schedule();
}

// The run file handed in is the best kept before: 1 when taken, 0 (the error text says
// why) when it is no best run that plays to its clear time.
EMSCRIPTEN_KEEPALIVE int sorori_restore_best() {
  std::optional<std::string> why = game().runs().restoreBest(game().in());
  if (why) game().error() = *why;
  return why ? 0 : 1;
}

// One of the texts (`which` is a PageText) in the module's memory, until the next call; its length
// in bytes is sorori_text_size().
EMSCRIPTEN_KEEPALIVE const char* sorori_text(int which) {
  std::string& out = game().out();
  const sorori::web::PageRuns& runs = game().runs();
  out.clear();
  switch (static_cast<PageText>(which)) {
    case PageText::LastRun:
      if (!runs.runs().empty()) out = runs.runs().back().text;
      break;
    case PageText::Best:
      if (runs.best()) out = runs.best()->text;
      break;
    case PageText::Error:
      out = game().error();
      break;
    case PageText::BestSetAt:
      if (runs.best()) out = runs.best()->setAt;
      break;
    case PageText::LastRunEnd:
      if (!runs.runs().empty()) out = runs.runs().back().endedOn;
      break;
  }
  return out.data();
}
EMSCRIPTEN_KEEPALIVE int sorori_text_size() { return static_cast<int>(game().out().size()); }

EMSCRIPTEN_KEEPALIVE int sorori_run_count() { return static_cast<int>(game().runs().runs().size()); }
// The last run's clear time, or -1 when it was not won.
EMSCRIPTEN_KEEPALIVE int sorori_last_run_seconds() {
  const auto& runs = game().runs().runs();
  return runs.empty() || !runs.back().clearSeconds ? -1 : *runs.back().clearSeconds;
}
EMSCRIPTEN_KEEPALIVE int sorori_best_seconds() {
  const auto& best = game().runs().best();
  return best ? best->seconds : -1;
}

// 1 while a run file plays the game's input.
EMSCRIPTEN_KEEPALIVE int sorori_playing() { return game().host().playing() ? 1 : 0; }

}  // extern "C"
