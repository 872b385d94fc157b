// ソロリメイズ in a web page: the program on the web host, one canvas. The page's host
// script (runtime/web/canvas_host.js) calls these functions with the page's monotonic
// clock in milliseconds and pointer positions in CSS pixels of the canvas.

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app/program.h"
#include "app/screen_status.h"
#include "runtime/web/js_canvas.h"
#include "runtime/web/web_host.h"

// clang-format off
EM_JS(void, sorori_js_status, (const char* text, int length), {
  Module.sororiHost.status(UTF8ToString(text, length));
});
// clang-format on

namespace {

// The page's one game: its host and, while it runs, its program. "Start again" after the
// end makes a fresh program on the same host.
class WebGame {
 public:
  void start(std::int64_t now) {
    host_.detach();
    program_.reset();
    program_.emplace(host_);
    host_.attach(program_->runtime(), now);
    program_->start();
  }
  rt::web::WebHost& host() { return host_; }

  // Tells the page the screen on view in words, when they have changed.
  void tellStatus() {
    std::string now = program_ ? sorori::screenStatus(*program_) : std::string();
    if (now == told_) return;
    told_ = std::move(now);
    sorori_js_status(told_.data(), static_cast<int>(told_.size()));
  }

 private:
  rt::web::JsCanvas canvas_;
  rt::web::JsPage page_;
  rt::web::WebHost host_{canvas_, page_};
  std::optional<sorori::Program> program_;  // after the host: destroyed before it
  std::string told_;
};

WebGame& game() {
  static WebGame g;
  return g;
}

std::int64_t ms(double now) { return static_cast<std::int64_t>(std::floor(now)); }

enum class Pointer { Move = 0, Down = 1, Up = 2, Leave = 3 };

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void sorori_start(double now, double ratio) {
  game().host().setRatio(ratio);
  game().start(ms(now));
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE void sorori_frame(double now) {
  game().host().frame(ms(now));
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE void sorori_advance(double now) {
  game().host().advance(ms(now));
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE void sorori_hide(double now) { game().host().hide(ms(now)); }

EMSCRIPTEN_KEEPALIVE void sorori_show(double now) {
  game().host().show(ms(now));
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE void sorori_pointer(int kind, double now, double x, double y) {
  rt::web::WebHost& host = game().host();
  switch (static_cast<Pointer>(kind)) {
    case Pointer::Move:
      host.pointerMove(ms(now), x, y);
      break;
    case Pointer::Down:
      host.pointerDown(ms(now), x, y);
      break;
    case Pointer::Up:
      host.pointerUp(ms(now), x, y);
      break;
    case Pointer::Leave:
      host.pointerLeave(ms(now));
      break;
  }
  game().tellStatus();
}

EMSCRIPTEN_KEEPALIVE double sorori_next_wake() {
  const auto wake = game().host().nextWake();
  return wake ? static_cast<double>(*wake) : -1.0;
}

EMSCRIPTEN_KEEPALIVE int sorori_damaged() { return game().host().damaged() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void sorori_set_ratio(double ratio) { game().host().setRatio(ratio); }

EMSCRIPTEN_KEEPALIVE void sorori_repaint() { game().host().repaintAll(); }

}  // extern "C"
