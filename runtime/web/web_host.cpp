#include "runtime/web/web_host.h"

#include <algorithm>

#include "runtime/draw/paint_form.h"

namespace rt::web {

namespace {

// More separate damaged areas than this are drawn as the one rectangle around them.
constexpr std::size_t kMaxDamageRects = 24;

}  // namespace

WebHost::WebHost(Canvas& canvas, Page& page, double ratio) : canvas_(canvas), page_(page), grid_(ratio) {}

void WebHost::attach(Runtime& runtime, std::int64_t real) {
  core_.attach(runtime, real);
  damage_.clear();
}

void WebHost::detach() {
  core_.detach();
  damage_.clear();
}

void WebHost::setRatio(double ratio) {
  if (ratio == grid_.ratio()) return;
  grid_ = PixelGrid(ratio);
  if (core_.form()) adoptForm(*core_.form());
}

// ---------------------------------------------------------------- time

std::optional<std::int64_t> WebHost::nextWake() const {
  if (!core_.runtime() || core_.ended()) return std::nullopt;
  return core_.clock()->nextWake();
}

void WebHost::frame(std::int64_t real) {
  core_.catchUp(real);
  paint();
}

// ---------------------------------------------------------------- input

void WebHost::pointerMove(std::int64_t real, double x, double y) {
  if (core_.catchUp(real)) core_.move(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerDown(std::int64_t real, double x, double y) {
  if (core_.catchUp(real)) core_.press(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerUp(std::int64_t real, double x, double y) {
  if (core_.catchUp(real)) core_.release(grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerLeave(std::int64_t real) {
  if (core_.catchUp(real)) core_.leave();
}

// ---------------------------------------------------------------- drawing

void WebHost::addDamage(DeviceRect r) {
  if (!core_.form()) return;
  r = r.intersected(clientRect(*core_.form(), grid_));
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
  if (core_.form()) addDamage(clientRect(*core_.form(), grid_));
}

void WebHost::paint() {
  if (const Form* form = core_.form()) {
    for (const DeviceRect& r : damage_) paintForm(canvas_, *form, grid_, r);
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
  // The next screen takes over the same canvas in place.
  if (core_.shown(form)) adoptForm(form);
}

void WebHost::formUnloaded(Form& form) {
  if (core_.unloaded(form)) adoptForm(*core_.form());
}

void WebHost::formResized(Form& form) {
  // There is no window to resize: a form that sets its own size gets a canvas to match.
  if (core_.onView(form)) adoptForm(form);
}

void WebHost::formCaptionChanged(Form& form) {
  if (core_.onView(form)) page_.caption(form.Caption);
}

void WebHost::invalidate(Form& form, const Rect& r) {
  if (core_.onView(form)) addDamage(grid_.damage(r));
}

void WebHost::programEnded() {
  core_.end();
  damage_.clear();
  page_.ended();
}

}  // namespace rt::web
