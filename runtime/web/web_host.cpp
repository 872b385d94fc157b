#include "runtime/web/web_host.h"

#include <algorithm>
#include <iterator>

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
  hiddenSince_.reset();
  script_.clear();
}

void WebHost::detach() {
  script_.clear();
  runtime_ = nullptr;
  clock_.reset();
  form_ = nullptr;
  damage_.clear();
}

void WebHost::setRatio(double ratio) {
  if (ratio == grid_.ratio()) return;
  grid_ = PixelGrid(ratio);
  if (form_) adoptForm(*form_);
}

// ---------------------------------------------------------------- time

bool WebHost::catchUp(std::int64_t real) {
  if (!runtime_ || ended_) return false;
  // While hidden the game stands where it was hidden.
  if (hiddenSince_) return !ended_;
  playDue(real);
  // While a scenario plays, logical time waits for its next input.
  clock_->catchUp(real, script_.empty() ? std::nullopt : std::optional(script_.front().t));
  return !ended_;
}

void WebHost::hide(std::int64_t real) {
  if (hiddenSince_ || !catchUp(real)) return;
  hiddenSince_ = real;
}

void WebHost::show(std::int64_t real) {
  if (!hiddenSince_) return;
  const std::int64_t since = *hiddenSince_;
  hiddenSince_.reset();
  if (clock_) clock_->pause(real - since);
}

void WebHost::playDue(std::int64_t real) {
  while (!script_.empty() && !ended_) {
    const std::int64_t t = script_.front().t;
    clock_->catchUp(real, t);
    if (runtime_->now() < t) return;  // not due yet (or a stall was just taken out)
    ScriptedInput next = std::move(script_.front());
    script_.pop_front();
    next.deliver(*runtime_);
  }
}

void WebHost::play(std::vector<ScriptedInput> inputs) {
  script_.assign(std::make_move_iterator(inputs.begin()), std::make_move_iterator(inputs.end()));
}

std::optional<std::int64_t> WebHost::nextWake() const {
  if (!runtime_ || ended_ || hiddenSince_) return std::nullopt;
  std::optional<std::int64_t> wake = clock_->nextWake();
  if (!script_.empty()) {
    // A tick before the next scripted input, else that input.
    const std::int64_t input = clock_->realTime(script_.front().t);
    const auto due = runtime_->nextDeadline();
    wake = due && *due <= script_.front().t ? clock_->realTime(*due) : input;
  }
  return wake;
}

void WebHost::frame(std::int64_t real) {
  catchUp(real);
  paint();
}

// ---------------------------------------------------------------- input

void WebHost::pointerMove(std::int64_t real, double x, double y) {
  if (!catchUp(real) || playing()) return;  // a scenario's pointer, not the page's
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
  if (!catchUp(real) || playing()) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mousePress();
}

void WebHost::pointerUp(std::int64_t real, double x, double y) {
  if (!catchUp(real) || playing()) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mouseRelease();
}

void WebHost::pointerLeave(std::int64_t real) {
  if (!catchUp(real) || playing()) return;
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
  if (ended_) return;
  // The next screen takes over the same canvas in place.
  form_ = &form;
  adoptForm(form);
}

void WebHost::formUnloaded(Form& form) {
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
  if (&form == form_) addDamage(grid_.damage(r));
}

void WebHost::programEnded() {
  ended_ = true;
  form_ = nullptr;
  damage_.clear();
  page_.ended();
}

}  // namespace rt::web
