#include "runtime/host_core.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "runtime/runtime.h"

namespace rt {

void HostCore::attach(Runtime& runtime, std::int64_t real) {
  if (runtime_) runtime_->unobserve(*this);
  runtime_ = &runtime;
  clock_.emplace(runtime, real);
  form_ = nullptr;
  ended_ = false;
  hold_.reset();
  catchingUp_ = false;
  userInput_ = true;
  userPointer_.reset();
  script_.clear();
  forgetQuiet();
  runtime.observe(*this);
  attached();
}

void HostCore::detach() {
  script_.clear();
  hold_.reset();
  if (runtime_) runtime_->unobserve(*this);
  pointers_.clear();
  runtime_ = nullptr;
  clock_.reset();
  form_ = nullptr;
  forgetQuiet();
  detached();
}

void HostCore::drawn() {
  for (std::function<void()>& task : std::exchange(afterPaint_, {})) task();
}

void HostCore::showPointer(PointerLook look, std::optional<Point> at) {
  if (at && form_ && !Rect{0, 0, form_->clientWidth(), form_->clientHeight()}.contains(at->x, at->y)) at.reset();
  const std::vector<Rect> areas = pointers_.place(look, at);
  if (!form_) return;
  for (const Rect& r : areas) damaged(r);
}

// ---------------------------------------------------------------- time

bool HostCore::catchUp(std::int64_t real) {
  if (!runtime_ || ended_) return false;
  if (timeStands()) return true;
  const bool outer = !catchingUp_;
  catchingUp_ = true;
  // Up to the hold; there, what it waits for runs, and may move the hold on.
  while (hold_ && !hold_->arrived && !ended_) {
    const std::int64_t t = hold_->t;
    clock_->catchUp(real, t);
    if (ended_ || runtime_->now() < t) break;  // not due yet (or a stall was just taken out)
    hold_->arrived = true;
    if (hold_->reached) {
      const std::function<void()> reached = hold_->reached;  // it may move the hold on
      reached();
    }
  }
  if (!ended_ && runtime_) clock_->catchUp(real, hold_ ? std::optional(hold_->t) : std::nullopt);
  if (outer) catchingUp_ = false;
  tickOver();
  return !ended_;
}

std::optional<std::int64_t> HostCore::nextWake() const {
  if (!runtime_ || ended_ || timeStands()) return std::nullopt;
  if (hold_ && hold_->arrived) return std::nullopt;  // time stands at the hold
  std::optional<std::int64_t> wake;
  if (const auto earliest = clock_->nextWake()) {
    const std::int64_t latest = *earliest + kQuietWaitMs;
    const auto drawn = runtime_->nextDeadline([this](const Control& timer) { return !quiet_.contains(&timer); });
    wake = drawn ? std::min(clock_->realTime(*drawn), latest) : latest;
  }
  if (hold_) {
    // What is to run at the hold is due at its own time, whatever the timers do.
    const std::int64_t at = clock_->realTime(hold_->t);
    wake = wake ? std::min(*wake, at) : at;
  }
  return wake;
}

void HostCore::tick(const Control& timer, std::int64_t) {
  tickOver();
  ticking_ = &timer;
  tickDamaged_ = false;
}

void HostCore::input(const Input&) { tickOver(); }

void HostCore::tickOver() {
  if (ticking_ && !tickDamaged_) quiet_.insert(ticking_);
  ticking_ = nullptr;
}

void HostCore::forgetQuiet() {
  quiet_.clear();
  ticking_ = nullptr;
}

// ---------------------------------------------------------------- played input

void HostCore::holdTimeAt(std::int64_t t, std::function<void()> reached) {
  hold_ = Hold{t, std::move(reached)};
  if (!catchingUp_) wakeChanged();
}

void HostCore::releaseTime() {
  hold_.reset();
  if (!catchingUp_) wakeChanged();
}

void HostCore::takeUserInput(bool take) {
  if (take == userInput_) return;
  userInput_ = take;
  if (!take) {
    // Until the window reports otherwise, the user's pointer is where the cursor was.
    userPointer_.reset();
    if (runtime_ && runtime_->cursorInside()) userPointer_ = Point{runtime_->cursorX(), runtime_->cursorY()};
    return;
  }
  if (!catchingUp_ && !catchUp(realNow())) return;
  if (!runtime_ || ended_) return;
  // The runtime's cursor was the played one: it is the user's pointer from now on.
  if (userPointer_) {
    move(userPointer_->x, userPointer_->y);
  } else if (runtime_->cursorInside()) {
    leave();
  }
  if (!catchingUp_) wakeChanged();
}

void HostCore::play(std::vector<ScriptedInput> inputs) {
  script_.assign(std::make_move_iterator(inputs.begin()), std::make_move_iterator(inputs.end()));
  if (script_.empty()) return;
  takeUserInput(false);
  holdForScript();
}

void HostCore::holdForScript() {
  if (script_.empty()) {
    releaseTime();
    takeUserInput(true);
    return;
  }
  holdTimeAt(script_.front().t, [this] {
    ScriptedInput next = std::move(script_.front());
    script_.pop_front();
    next.deliver(*runtime_);
    if (!ended_) holdForScript();
  });
}

void HostCore::followFrames(std::function<void()> frame) {
  frame_ = std::move(frame);
  framesWanted(static_cast<bool>(frame_));
}

void HostCore::frameDue() {
  if (!frame_) return;
  const std::function<void()> frame = frame_;  // it may let go of itself
  frame();
}

// ---------------------------------------------------------------- input

bool HostCore::userInputGoes(std::int64_t real, std::optional<Point> at) {
  if (userInput_) return catchUp(real);
  userPointer_ = at;  // input is played in place of the user's: only where the pointer is counts
  return false;
}

void HostCore::userMove(std::int64_t real, int x, int y) {
  if (userInputGoes(real, Point{x, y})) move(x, y);
}

void HostCore::userPress(std::int64_t real, int x, int y) {
  if (userInputGoes(real, Point{x, y})) press(x, y);
}

void HostCore::userRelease(std::int64_t real, int x, int y) {
  if (userInputGoes(real, Point{x, y})) release(x, y);
}

void HostCore::userLeave(std::int64_t real) {
  if (userInputGoes(real, std::nullopt)) leave();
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

// ---------------------------------------------------------------- Host

void HostCore::formShown(Form& form) {
  if (ended_) return;
  // The next screen takes over the same window in place.
  form_ = &form;
  forgetQuiet();  // another screen, other timers
  adopt(form);
  cameOnView(form);
}

void HostCore::formUnloaded(Form& form) {
  forgetQuiet();  // its timers are gone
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
  if (&form != form_) return;
  // Something changed: what any timer does next may change too.
  quiet_.clear();
  tickDamaged_ = true;
  damaged(r);
}

void HostCore::programEnded() {
  // Set before closed(), so whatever the hook calls back finds input already shut off.
  ended_ = true;
  form_ = nullptr;
  closed();
}

}  // namespace rt
