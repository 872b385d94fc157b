#include "runtime.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

// A cascade of resting-cursor reports (a handler that hides what the cursor rests on,
// whose report hides the next thing, ...) is cut off after this many in one input.
constexpr int kRestingReportBudget = 64;

}  // namespace

Runtime::Runtime(Host& host) : host_(host) {}

Runtime::~Runtime() {
  queue_.clear();
  timers_.clear();
  for (Form* f : loaded_) f->loaded_ = false;
}

void Runtime::registerForm(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

Form* Runtime::currentForm() const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    if ((*it)->loaded_) return *it;
  }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

Form& Runtime::Load(std::string_view name) {
  if (ended_) throw std::logic_error("Load after End");
  auto it = factories_.find(name);
  if (it == factories_.end()) throw std::logic_error("no form named " + std::string(name));
  std::unique_ptr<Form> form = it->second(*this);
  Form& f = *form;
  f.serial_ = nextSerial_++;
  f.loaded_ = true;
  owned_.push_back(std::move(form));
  loaded_.push_back(&f);
  if (f.load_) {
    ++running_;
    f.load_();
    --running_;
  }
  pump();
  return f;
}

void Runtime::Show(Form& form) {
  if (!form.loaded_ || ended_) return;
  if (!form.visible_) {
    form.visible_ = true;
    shown_.push_back(&form);
    host_.formShown(form);
  }
  if (form.resize_) {
    ++running_;
    form.resize_();
    --running_;
  }
  pump();
}

void Runtime::Unload(Form& form) {
  if (!form.loaded_) return;
  form.loaded_ = false;
  form.unloaded_ = true;
  form.visible_ = false;
  std::erase(loaded_, &form);
  std::erase(shown_, &form);
  // Every pending event and tick of the form goes with it, and so do its timers.
  queue_.erase(std::remove_if(queue_.begin() + static_cast<std::ptrdiff_t>(head_), queue_.end(),
                              [&](const Event& e) { return e.form == &form; }),
               queue_.end());
  std::erase_if(timers_, [&](const TimerRecord& r) { return &r.timer->form() == &form; });
  if (restingForm_ == &form) {
    restingForm_ = nullptr;
    restingTarget_ = nullptr;
  }
  if (pressForm_ == &form) {
    pressed_ = false;
    pressForm_ = nullptr;
    pressTarget_ = nullptr;
  }
  host_.formUnloaded(form);
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &form; });
  if (it != owned_.end()) {
    // The form's own handler may still be running: free it once no handler runs.
    graveyard_.push_back(std::move(*it));
    owned_.erase(it);
  }
  if (loaded_.empty() && !ended_) {
    ended_ = true;
    queue_.clear();
    head_ = 0;
    host_.programEnded();
  }
  reclaim();
}

void Runtime::End() {
  if (ended_) return;
  ended_ = true;
  queue_.clear();
  head_ = 0;
  std::vector<Form*> forms = loaded_;
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) Unload(**it);
  host_.programEnded();
  reclaim();
}

void Runtime::reclaim() {
  if (running_ == 0 && depth_ == 0) graveyard_.clear();
}

// ---------------------------------------------------------------- events

void Runtime::post(Event e) { queue_.push_back(e); }

void Runtime::pump() {
  if (depth_ > 0) return;  // an outer pump is running: it will get there
  ++depth_;
  restingBudget_ = kRestingReportBudget;
  while (head_ < queue_.size() && !ended_) {
    const Event e = queue_[head_++];
    dispatch(e);
    checkRestingCursor();
  }
  queue_.clear();
  head_ = 0;
  --depth_;
  reclaim();
}

void Runtime::dispatch(const Event& e) {
  Form& f = *e.form;
  if (!f.loaded_) return;
  const std::function<void()>* handler = nullptr;
  switch (e.kind) {
    case EventKind::MouseMove:
      handler = e.control ? &e.control->mouseMove_ : &f.mouseMove_;
      break;
    case EventKind::Click:
      handler = e.control ? &e.control->click_ : &f.click_;
      break;
    case EventKind::Resize:
      handler = &f.resize_;
      break;
    case EventKind::Timer: {
      Control& t = *e.control;
      // Disabled, or stopped and started again, by an earlier handler: this tick is void.
      auto it = findTimer(t);
      if (it == timers_.end() || it->deadline != e.deadline) return;
      // The next tick is one period on from this one: a chain keeps its phase.
      TimerRecord next = *it;
      next.deadline += t.period();
      const auto to = std::upper_bound(it + 1, timers_.end(), next);
      std::rotate(it, it + 1, to);
      *(to - 1) = next;
      if (observer_) observer_->tick(t, now_);
      handler = &t.timer_;
      break;
    }
  }
  if (handler && *handler) {
    ++running_;
    (*handler)();
    --running_;
  }
}

bool Runtime::insideClient(const Form& f, int x, int y) const {
  return x >= 0 && y >= 0 && x < f.clientWidth() && y < f.clientHeight();
}

void Runtime::checkRestingCursor() {
  Form* f = currentForm();
  // The same screen and nothing changed over the cursor: it rests on what it rested on.
  if (f == restingForm_ && !hitMayHaveChanged_) return;
  hitMayHaveChanged_ = false;
  if (!f || !cursorInside_ || !insideClient(*f, cursorX_, cursorY_)) return;
  Control* hit = f->hitTest(cursorX_, cursorY_);
  if (restingForm_ != f) {
    // A screen just come on view: no report until the cursor moves.
    restingForm_ = f;
    restingTarget_ = hit;
    return;
  }
  if (hit == restingTarget_) return;
  restingTarget_ = hit;
  if (restingBudget_ <= 0) return;
  --restingBudget_;
  post({EventKind::MouseMove, f, hit, 0});
}

// ---------------------------------------------------------------- input

void Runtime::observed(Input::Kind kind, int x, int y) {
  if (observer_ && !ended_) observer_->input({kind, x, y, now_});
}

void Runtime::mouseMove(int x, int y) {
  observed(Input::Kind::Move, x, y);
  if (ended_) return;
  Form* f = currentForm();
  if (!f) return;
  if (!insideClient(*f, x, y)) {
    cursorLeft();
    return;
  }
  cursorInside_ = true;
  cursorX_ = x;
  cursorY_ = y;
  Control* hit = f->hitTest(x, y);
  restingForm_ = f;
  restingTarget_ = hit;
  post({EventKind::MouseMove, f, hit, 0});
  pump();
}

void Runtime::mouseLeave() {
  observed(Input::Kind::Leave);
  cursorLeft();
}

void Runtime::cursorLeft() {
  cursorInside_ = false;
  restingForm_ = nullptr;
  restingTarget_ = nullptr;
}

void Runtime::mousePress() {
  observed(Input::Kind::Press);
  if (ended_) return;
  Form* f = currentForm();
  if (!f || !cursorInside_) return;
  pressed_ = true;
  pressForm_ = f;
  pressTarget_ = f->hitTest(cursorX_, cursorY_);
}

void Runtime::mouseRelease() {
  observed(Input::Kind::Release);
  if (ended_ || !pressed_) return;
  pressed_ = false;
  Form* f = currentForm();
  if (!f || f != pressForm_ || !cursorInside_) return;
  if (f->hitTest(cursorX_, cursorY_) != pressTarget_) return;
  post({EventKind::Click, f, pressTarget_, 0});
  pump();
}

void Runtime::userResize(int w, int h) {
  observed(Input::Kind::Resize, w, h);
  if (ended_) return;
  Form* f = currentForm();
  if (!f) return;
  userResizing_ = true;
  f->Width = w;
  f->Height = h;
  userResizing_ = false;
  post({EventKind::Resize, f, nullptr, 0});
  pump();
}

void Runtime::userClose() {
  observed(Input::Kind::Close);
  if (ended_) return;
  if (Form* f = currentForm()) Unload(*f);
}

// ---------------------------------------------------------------- time

std::vector<Runtime::TimerRecord>::iterator Runtime::findTimer(const Control& timer) {
  return std::find_if(timers_.begin(), timers_.end(), [&](const TimerRecord& r) { return r.timer == &timer; });
}

void Runtime::insertTimer(TimerRecord r) { timers_.insert(std::upper_bound(timers_.begin(), timers_.end(), r), r); }

void Runtime::startTimer(Control& timer) {
  stopTimer(timer);
  insertTimer({now_ + timer.period(), timer.form().serial_, timer.designIndex(), &timer});
}

void Runtime::stopTimer(const Control& timer) {
  if (auto it = findTimer(timer); it != timers_.end()) timers_.erase(it);
}

void Runtime::timerEnabledChanged(Control& timer) {
  // A form already unloaded (its own handler still running) starts nothing.
  if (timer.Enabled && timer.Interval > 0 && !timer.form().unloaded_) {
    startTimer(timer);
  } else {
    stopTimer(timer);
  }
}

std::optional<std::int64_t> Runtime::deadline(const Control& timer) const {
  for (const TimerRecord& r : timers_) {
    if (r.timer == &timer) return r.deadline;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Runtime::nextDeadline() const {
  if (ended_ || timers_.empty()) return std::nullopt;
  return timers_.front().deadline;
}

void Runtime::fireDue(std::int64_t t) {
  for (const TimerRecord& r : timers_) {
    if (r.deadline > t) break;
    post({EventKind::Timer, &r.timer->form(), r.timer, r.deadline});
  }
  pump();
}


void Runtime::advanceTo(std::int64_t t) {
  while (!ended_) {
    const auto d = nextDeadline();
    if (!d || *d > t) break;
    now_ = std::max(now_, *d);
    fireDue(now_);
  }
  now_ = std::max(now_, t);
}

void Runtime::runFor(std::int64_t ms) { advanceTo(now_ + std::max<std::int64_t>(ms, 0)); }

// ---------------------------------------------------------------- changes

void Runtime::formDamaged(Form& form, const Rect& r) {
  if (form.loaded_ && form.visible_) host_.invalidate(form, r);
}

void Runtime::formSizeChanged(Form& form) {
  if (!form.loaded_) return;
  hitMayHaveChanged_ = true;  // the client area under the cursor may have come or gone
  if (!userResizing_ && form.visible_) host_.formResized(form);
  // A changed size raises Resize again; writing the size it already has does not.
  if (!userResizing_) post({EventKind::Resize, &form, nullptr, 0});
}

void Runtime::formCaptionChanged(Form& form) {
  if (form.loaded_ && form.visible_) host_.formCaptionChanged(form);
}

}  // namespace rt
