#include "runtime/web/web_host.h"

#include <algorithm>
#include <iterator>

#include "runtime/draw/paint_form.h"

namespace rt::web {

namespace {

// More separate damaged areas than this are drawn as the one rectangle around them.
constexpr std::size_t kMaxDamageRects = 24;

}  // namespace

WebHost::WebHost(Canvas& canvas, Page& page, double ratio) : canvas_(canvas), page_(page), grid_(ratio) {}

void WebHost::attach(Runtime& runtime, std::int64_t real) {
  HostCore::attach(runtime, real);
  damage_.clear();
  hiddenSince_.reset();
  script_.clear();
  forgetQuiet();
  runtime.observe(*this);
}

void WebHost::detach() {
  script_.clear();
  if (runtime()) runtime()->unobserve(*this);
  HostCore::detach();
  damage_.clear();
  forgetQuiet();
}

void WebHost::setRatio(double ratio) {
  if (ratio == grid_.ratio()) return;
  grid_ = PixelGrid(ratio);
  if (form()) adopt(*form());
}

// ---------------------------------------------------------------- time

bool WebHost::catchUp(std::int64_t real) {
  if (!runtime() || ended()) return false;
  // While hidden the game stands where it was hidden.
  if (hiddenSince_) return true;
  playDue(real);
  // While a scenario plays, logical time waits for its next input.
  const bool on = HostCore::catchUp(real, script_.empty() ? std::nullopt : std::optional(script_.front().t));
  tickOver();
  return on;
}

void WebHost::hide(std::int64_t real) {
  if (hiddenSince_ || !catchUp(real)) return;
  hiddenSince_ = real;
}

void WebHost::show(std::int64_t real) {
  if (!hiddenSince_) return;
  const std::int64_t since = *hiddenSince_;
  hiddenSince_.reset();
  if (clock()) clock()->pause(real - since);
}

void WebHost::playDue(std::int64_t real) {
  while (!script_.empty() && !ended()) {
    const std::int64_t t = script_.front().t;
    clock()->catchUp(real, t);
    if (runtime()->now() < t) return;  // not due yet (or a stall was just taken out)
    ScriptedInput next = std::move(script_.front());
    script_.pop_front();
    next.deliver(*runtime());
  }
}

void WebHost::play(std::vector<ScriptedInput> inputs) {
  script_.assign(std::make_move_iterator(inputs.begin()), std::make_move_iterator(inputs.end()));
}

std::optional<std::int64_t> WebHost::nextWake() const {
  if (!runtime() || ended() || hiddenSince_) return std::nullopt;
  std::optional<std::int64_t> wake;
  if (const auto earliest = clock()->nextWake()) {
    const std::int64_t latest = *earliest + kQuietWaitMs;
    const auto drawn = runtime()->nextDeadline([this](const Control& timer) { return !quiet_.contains(&timer); });
    wake = drawn ? std::min(clock()->realTime(*drawn), latest) : latest;
  }
  if (!script_.empty()) {
    // A scenario's next input is due at its own time, whatever the timers do.
    const std::int64_t input = clock()->realTime(script_.front().t);
    wake = wake ? std::min(*wake, input) : input;
  }
  return wake;
}

void WebHost::tick(const Control& timer, std::int64_t) {
  tickOver();
  ticking_ = &timer;
  tickDamaged_ = false;
}

void WebHost::input(const Input&) { tickOver(); }

void WebHost::tickOver() {
  if (ticking_ && !tickDamaged_) quiet_.insert(ticking_);
  ticking_ = nullptr;
}

void WebHost::forgetQuiet() {
  quiet_.clear();
  ticking_ = nullptr;
}

void WebHost::frame(std::int64_t real) {
  catchUp(real);
  paint();
}

// ---------------------------------------------------------------- input

void WebHost::pointerMove(std::int64_t real, double x, double y) {
  // A scenario's pointer, not the page's, while one plays.
  if (catchUp(real) && !playing()) move(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerDown(std::int64_t real, double x, double y) {
  if (catchUp(real) && !playing()) press(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerUp(std::int64_t real, double x, double y) {
  if (catchUp(real) && !playing()) release(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerLeave(std::int64_t real) {
  if (catchUp(real) && !playing()) leave();
}

// ---------------------------------------------------------------- drawing

void WebHost::addDamage(DeviceRect r) {
  if (!form()) return;
  r = r.intersected(clientRect(*form(), grid_));
  if (r.empty()) return;
  // Areas that overlap are drawn as one: each drawn area costs a walk of the controls.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = damage_.begin(); it != damage_.end(); ++it) {
      if (it->intersects(r)) {
        r = r.united(*it);
        damage_.erase(it);
        merged = true;
        break;
      }
    }
  }
  damage_.push_back(r);
  if (damage_.size() > kMaxDamageRects) {
    DeviceRect all;
    for (const DeviceRect& d : damage_) all = all.united(d);
    damage_.assign(1, all);
  }
}

void WebHost::repaintAll() {
  if (form()) addDamage(clientRect(*form(), grid_));
}

void WebHost::paint() {
  if (const Form* f = form()) {
    for (const DeviceRect& r : damage_) paintForm(canvas_, *f, grid_, r);
  }
  damage_.clear();
  drawn();
}

// ---------------------------------------------------------------- Host

void WebHost::adopt(Form& form) {
  forgetQuiet();  // another screen, other timers
  page_.screen(form.name());
  page_.caption(form.Caption);
  page_.icon(form.icon());
  const DeviceRect device = clientRect(form, grid_);
  page_.clientSize(form.clientWidth() / kTwipsPerPixel, form.clientHeight() / kTwipsPerPixel, device);
  damage_.clear();
  addDamage(device);
  for (const auto& c : form.controls()) {
    if (c->kind() == ControlKind::Image && !c->picture().empty()) canvas_.prepare(c->picture());
  }
}

void WebHost::resized(Form& form) {
  // There is no window to resize: a form that sets its own size gets a canvas to match.
  adopt(form);
}

void WebHost::captioned(Form& form) { page_.caption(form.Caption); }

void WebHost::damaged(const Rect& r) {
  addDamage(grid_.damage(r));
  // Something changed: what any timer does next may change too.
  quiet_.clear();
  tickDamaged_ = true;
}

void WebHost::unloaded(Form&) { forgetQuiet(); }  // its timers are gone

void WebHost::closed() {
  damage_.clear();
  page_.ended();
}

}  // namespace rt::web
