#include "runtime/web/web_host.h"

#include <algorithm>

#include "runtime/web/web_renderer.h"

namespace rt::web {

namespace {

// More separate damaged areas than this are drawn as the one rectangle around them.
constexpr std::size_t kMaxDamageRects = 24;

}  // namespace

WebHost::WebHost(Canvas& canvas, Page& page, double ratio) : canvas_(canvas), page_(page), grid_(ratio) {}

void WebHost::attach(Runtime& runtime, std::int64_t real) {
  runtime_ = &runtime;
  clock_.emplace(runtime, real);
  form_ = nullptr;
  damage_.clear();
  ended_ = false;
  forgetQuiet();
  runtime.observe(*this);
}

void WebHost::detach() {
  if (runtime_) runtime_->unobserve(*this);
  runtime_ = nullptr;
  clock_.reset();
  form_ = nullptr;
  damage_.clear();
  forgetQuiet();
}

void WebHost::setRatio(double ratio) {
  if (ratio == grid_.ratio()) return;
  grid_ = PixelGrid(ratio);
  if (form_) adoptForm(*form_);
}

// ---------------------------------------------------------------- time

bool WebHost::catchUp(std::int64_t real) {
  if (!runtime_ || ended_) return false;
  clock_->catchUp(real);
  tickOver();
  return !ended_;
}

std::optional<std::int64_t> WebHost::nextWake() const {
  if (!runtime_ || ended_) return std::nullopt;
  const auto earliest = clock_->nextWake();
  if (!earliest) return std::nullopt;
  const std::int64_t latest = *earliest + kQuietWaitMs;
  const auto drawn = runtime_->nextDeadline([this](const Control& timer) { return !quiet_.contains(&timer); });
  return drawn ? std::min(clock_->realTime(*drawn), latest) : latest;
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
  if (!catchUp(real)) return;
  const int tx = grid_.twipsAtCss(x), ty = grid_.twipsAtCss(y);
  // Reports come only when the pointer reaches another point.
  if (runtime_->cursorInside() && runtime_->cursorX() == tx && runtime_->cursorY() == ty) return;
  runtime_->mouseMove(tx, ty);
}

void WebHost::cursorAt(double x, double y) {
  const int tx = grid_.twipsAtCss(x), ty = grid_.twipsAtCss(y);
  if (!runtime_->cursorInside() || runtime_->cursorX() != tx || runtime_->cursorY() != ty) runtime_->mouseMove(tx, ty);
}

void WebHost::pointerDown(std::int64_t real, double x, double y) {
  if (!catchUp(real)) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mousePress();
}

void WebHost::pointerUp(std::int64_t real, double x, double y) {
  if (!catchUp(real)) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mouseRelease();
}

void WebHost::pointerLeave(std::int64_t real) {
  if (!catchUp(real)) return;
  runtime_->mouseLeave();
}

// ---------------------------------------------------------------- drawing

void WebHost::addDamage(DeviceRect r) {
  if (!form_) return;
  r = r.intersected(clientRect(*form_, grid_));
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
  if (form_) addDamage(clientRect(*form_, grid_));
}

void WebHost::paint() {
  if (form_) {
    for (const DeviceRect& r : damage_) paintForm(canvas_, *form_, grid_, r);
  }
  damage_.clear();
}

// ---------------------------------------------------------------- Host

void WebHost::adoptForm(Form& form) {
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

void WebHost::formShown(Form& form) {
  forgetQuiet();  // another screen, other timers
  if (ended_) return;
  // The next screen takes over the same canvas in place.
  form_ = &form;
  adoptForm(form);
}

void WebHost::formUnloaded(Form& form) {
  forgetQuiet();  // its timers are gone
  if (form_ != &form) return;
  form_ = runtime_ ? runtime_->currentForm() : nullptr;
  if (form_) adoptForm(*form_);
}

void WebHost::formResized(Form& form) {
  // There is no window to resize: a form that sets its own size gets a canvas to match.
  if (&form == form_) adoptForm(form);
}

void WebHost::formCaptionChanged(Form& form) {
  if (&form == form_) page_.caption(form.Caption);
}

void WebHost::invalidate(Form& form, const Rect& r) {
  if (&form != form_) return;
  addDamage(grid_.damage(r));
  // Something changed: what any timer does next may change too.
  quiet_.clear();
  tickDamaged_ = true;
}

void WebHost::programEnded() {
  ended_ = true;
  form_ = nullptr;
  damage_.clear();
  page_.ended();
}

}  // namespace rt::web
