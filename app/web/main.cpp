// ソロリメイズ in a web page: the program on the web host, one canvas. The page's host
// script (runtime/web/canvas_host.js) calls these functions with the page's monotonic
// clock in milliseconds and pointer positions in CSS pixels of the canvas.

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "app/program.h"
#include "runtime/web/js_canvas.h"
#include "runtime/web/web_host.h"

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

 private:
  rt::web::JsCanvas canvas_;
  rt::web::JsPage page_;
  rt::web::WebHost host_{canvas_, page_};
  std::optional<sorori::Program> program_;  // after the host: destroyed before it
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
}

EMSCRIPTEN_KEEPALIVE void sorori_frame(double now) { game().host().frame(ms(now)); }

EMSCRIPTEN_KEEPALIVE void sorori_advance(double now) { game().host().advance(ms(now)); }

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
}

EMSCRIPTEN_KEEPALIVE double sorori_next_wake() {
  const auto wake = game().host().nextWake();
  return wake ? static_cast<double>(*wake) : -1.0;
}

EMSCRIPTEN_KEEPALIVE int sorori_damaged() { return game().host().damaged() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void sorori_set_ratio(double ratio) { game().host().setRatio(ratio); }

EMSCRIPTEN_KEEPALIVE void sorori_repaint() { game().host().repaintAll(); }

}  // extern "C"
