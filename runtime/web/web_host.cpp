/*
 * Passes the page's timed events on to the runtime and gathers what changed until a frame draws
 * it. Frames and pointer events hand their real time to HostCore, and changes come back through
 * overrides such as damaged() and adopt(). Damage is held in device pixels of the current grid,
 * clipped to the client area and free of overlaps, so a new form or ratio replaces the whole list.
 */
#include "runtime/web/web_host.h"

#include <algorithm>

#include "runtime/draw/paint_form.h"

namespace rt::web {

namespace {

// More separate damaged areas than this are drawn as the one rectangle around them.
constexpr std::size_t kMaxDamageRects = 24;

}  // namespace

WebHost::WebHost(Canvas& canvas, Page& page, double ratio) : canvas_(canvas), page_(page), grid_(ratio) {}

void WebHost::attached() {
  // Starts from the real time that matches the runtime's logical now, so realNow() has a value
  // before the first page event.
  real_ = clock() ? clock()->realTime(runtime()->now()) : 0;
  damage_.clear();
  hiddenSince_.reset();
}

void WebHost::detached() { damage_.clear(); }

void WebHost::setRatio(double ratio) {
  if (ratio == grid_.ratio()) return;
  grid_ = PixelGrid(ratio);
  if (form()) adopt(*form());
}

// ---------------------------------------------------------------- time

bool WebHost::catchUp(std::int64_t real) {
  real_ = std::max(real_, real);
  return HostCore::catchUp(real);
}

void WebHost::hide(std::int64_t real) {
  // Catching up comes first, because timeStands() turns true as soon as hiddenSince_ is set. A
  // second hide() keeps the earlier start.
  if (hiddenSince_ || !catchUp(real)) return;
  hiddenSince_ = real;
}

void WebHost::show(std::int64_t real) {
  real_ = std::max(real_, real);
  if (!hiddenSince_) return;
  const std::int64_t since = *hiddenSince_;
  hiddenSince_.reset();
  // Hidden at 10000 and shown at 70000, the clock is given a pause of 60000 ms.
  if (clock()) clock()->pause(real - since);
}

void WebHost::frame(std::int64_t real) {
  catchUp(real);
  paint();
}

// ---------------------------------------------------------------- input

void WebHost::pointerMove(std::int64_t real, double x, double y) {
  // A time older than the last one leaves real_ where it was, so realNow() does not run backwards
  // here.
  real_ = std::max(real_, real);
  userMove(real, grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerDown(std::int64_t real, double x, double y) {
  real_ = std::max(real_, real);
  userPress(real, grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerUp(std::int64_t real, double x, double y) {
  real_ = std::max(real_, real);
  userRelease(real, grid_.twipsAtCss(x), grid_.twipsAtCss(y));
}

void WebHost::pointerLeave(std::int64_t real) {
  real_ = std::max(real_, real);
  userLeave(real);
}

// ---------------------------------------------------------------- drawing

void WebHost::addDamage(DeviceRect r) {
  if (!form()) return;
  r = r.intersected(clientRect(*form(), grid_));
  if (r.empty()) return;
  // Areas that overlap are drawn as one: each drawn area costs a walk of the controls.
  for (bool merged = true; merged;) {
    // The united rectangle can reach areas that were already passed over, so the scan starts again
    // after each merge. Each merge removes one entry, which bounds the loop.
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
    for (const DeviceRect& r : damage_) paintForm(canvas_, *f, grid_, r, pointers());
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
  // Old areas belong to the previous screen or pixel grid. The new one is clipped against form(),
  // which must therefore already be on view.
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

void WebHost::damaged(const Rect& r) { addDamage(grid_.damage(r)); }

void WebHost::closed() {
  damage_.clear();
  page_.ended();
}

}  // namespace rt::web
