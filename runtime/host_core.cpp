#include "runtime/host_core.h"

#include <utility>

#include "runtime/runtime.h"

namespace rt {

void HostCore::attach(Runtime& runtime, std::int64_t real) {
  runtime_ = &runtime;
  clock_.emplace(runtime, real);
  form_ = nullptr;
  ended_ = false;
}

void HostCore::detach() {
  runtime_ = nullptr;
  clock_.reset();
  form_ = nullptr;
}

void HostCore::drawn() {
  for (std::function<void()>& task : std::exchange(afterPaint_, {})) task();
}

bool HostCore::catchUp(std::int64_t real, std::optional<std::int64_t> hold) {
  if (!runtime_ || ended_) return false;
  clock_->catchUp(real, hold);
  return !ended_;
}

void HostCore::move(int x, int y) {
  if (!runtime_ || ended_) return;
  if (runtime_->cursorInside() && runtime_->cursorX() == x && runtime_->cursorY() == y) return;
  runtime_->mouseMove(x, y);
}

void HostCore::cursorAt(int x, int y) {
  if (!runtime_->cursorInside() || runtime_->cursorX() != x || runtime_->cursorY() != y) runtime_->mouseMove(x, y);
}

void HostCore::press(int x, int y) {
  if (!runtime_ || ended_) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mousePress();
}

void HostCore::release(int x, int y) {
  if (!runtime_ || ended_) return;
  cursorAt(x, y);
  if (!ended_) runtime_->mouseRelease();
}

void HostCore::leave() {
  if (runtime_ && !ended_) runtime_->mouseLeave();
}

void HostCore::formShown(Form& form) {
  if (ended_) return;
  // The next screen takes over the same window in place.
  form_ = &form;
  adopt(form);
  cameOnView(form);
}

void HostCore::formUnloaded(Form& form) {
  unloaded(form);
  if (form_ != &form) return;
  form_ = runtime_ ? runtime_->currentForm() : nullptr;
  if (form_) adopt(*form_);
}

void HostCore::formResized(Form& form) {
  if (&form == form_) resized(form);
}

void HostCore::formCaptionChanged(Form& form) {
  if (&form == form_) captioned(form);
}

void HostCore::invalidate(Form& form, const Rect& r) {
  if (&form == form_) damaged(r);
}

void HostCore::programEnded() {
  ended_ = true;
  form_ = nullptr;
  closed();
}

}  // namespace rt
