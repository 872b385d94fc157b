/*
 * Runs the forms' event loop: user input, size changes and timer ticks become queued events, and
 * pump() hands them one at a time to the handlers. Input and clock calls that arrive while a
 * handler runs are put off through whenIdle() and replayed in order afterwards. Time moves when
 * advanceTo() steps now_ from deadline to deadline, so ticks run at their own times. Load(),
 * Show() and Unload() keep the lists of loaded and shown forms, and the last shown form receives
 * input. An unloaded form stays in graveyard_ until no handler or pump is active, since its own
 * code may still be on the stack.
 */
#include "runtime.h"

#include "test_seam.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

// A cascade of resting-cursor reports (a handler that hides what the cursor rests on,
// whose report hides the next thing, ...) is cut off after this many in one input.
constexpr int kRestingReportBudget = 64;

}  // namespace

Runtime::Runtime(Host& host) : host_(host) {}

// Queued events and timer records point at forms and controls, so they are dropped before the
// forms are freed.
Runtime::~Runtime() {
  waiting_.clear();
  queue_.clear();
  timers_.clear();
  // Forms go quietly: nothing of theirs reaches the host any more.
  for (auto& [form, r] : records_) r->state = FormRecord::State::Unloaded;
  shown_.clear();
  loaded_.clear();
  owned_.clear();
  graveyard_.clear();
}

Runtime::FormRecord* Runtime::record(const Form& form) const {
  const auto it = records_.find(&form);
  return it == records_.end() ? nullptr : it->second.get();
}

int Runtime::periodOf(const Control& timer) { return std::max<int>(timer.Interval, kMinimumTimerPeriodMs); }

// Makes one handler slot per control, indexed by design index, so the count must exceed the
// highest index in use.
void Runtime::formCreated(Form& form, std::size_t controls) {
  auto r = std::make_unique<FormRecord>();
  r->form = &form;
  r->serial = nextSerial_++;
  r->controls.resize(controls);
  records_[&form] = std::move(r);
}

// Timer records are matched through the control's form(), so the form's timer controls must still
// be alive here.
void Runtime::formDestroyed(const Form& form) {
  std::erase_if(timers_, [&](const TimerRecord& t) { return &t.timer->form() == &form; });
  records_.erase(&form);
}

// The form must already have been announced through formCreated(), because its record is used
// without a null test.
void Runtime::setHandler(const Form& form, Handler which, std::function<void()> handler) {
  FormRecord& r = *record(form);
  switch (which) {
    case Handler::Load: r.load = std::move(handler); break;
    case Handler::Resize: r.resize = std::move(handler); break;
    case Handler::Click: r.click = std::move(handler); break;
    case Handler::MouseMove: r.mouseMove = std::move(handler); break;
    case Handler::Timer: throw std::logic_error("a form has no Timer event");
  }
}

void Runtime::setHandler(const Control& control, Handler which, std::function<void()> handler) {
  ControlHandlers& h = record(control.form())->controls.at(static_cast<std::size_t>(control.designIndex()));
  switch (which) {
    case Handler::MouseMove: h.mouseMove = std::move(handler); break;
    case Handler::Click: h.click = std::move(handler); break;
    case Handler::Timer: h.timer = std::move(handler); break;
    case Handler::Load:
    case Handler::Resize: throw std::logic_error("a control has no Load or Resize event");
  }
}

bool Runtime::isLoaded(const Form& form) const {
  const FormRecord* r = record(form);
  return r && r->state == FormRecord::State::Loaded;
}

bool Runtime::isVisible(const Form& form) const {
  const FormRecord* r = record(form);
  return r && r->state == FormRecord::State::Loaded && r->visible;
}

void Runtime::observe(Observer& observer) {
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) observers_.push_back(&observer);
}

void Runtime::unobserve(Observer& observer) {
  if (telling_ > 0) {
    // During a round of tell() the slot is emptied rather than erased, so the positions of the
    // others hold. If the first of three observers removes the second, the loop skips the empty
    // slot and still reaches the third.
    std::replace(observers_.begin(), observers_.end(), &observer, static_cast<Observer*>(nullptr));
  } else {
    std::erase(observers_, &observer);
  }
}

// Counts by index because an observer may add another during the call and make the vector
// reallocate; the newcomer is told in the same round. Rounds can nest, and the outermost one
// sweeps out the empty slots.
template <class F>
void Runtime::tell(F&& f) {
  ++telling_;
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i]) f(*observers_[i]);
  }
  if (--telling_ == 0) std::erase(observers_, nullptr);
}

FormLink& linkOf(Runtime& runtime, Badge<Form>) { return runtime; }

void Runtime::registerForm(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

Form* Runtime::currentForm() const {
  // Unload takes a form off shown_: every form in it is loaded.
  return shown_.empty() ? nullptr : shown_.back();
}

// ---------------------------------------------------------------- lifecycle

Form& Runtime::Load(std::string_view name) {
  if (ended_) throw std::logic_error("Load after End");
  auto it = factories_.find(name);
  if (it == factories_.end()) throw std::logic_error("no form named " + std::string(name));
  std::unique_ptr<Form> form = it->second(*this);
  Form& f = *form;
  FormRecord& r = *record(f);
  // The state is set before the Load handler runs, so that size changes made in the handler count
  // as those of a loaded form.
  r.state = FormRecord::State::Loaded;
  owned_.push_back(std::move(form));
  loaded_.push_back(&f);
  if (r.load) {
    ++running_;
    r.load();
    --running_;
  }
  // When Load() is called from within an event handler this returns at once, and the outer pump
  // delivers what was posted.
  pump();
  return f;
}

// Showing a form that is already visible does not notify the host or the observers again, but its
// Resize handler still runs. That handler is called directly, ahead of anything in the queue.
void Runtime::Show(Form& form) {
  FormRecord* r = record(form);
  if (!r || r->state != FormRecord::State::Loaded || ended_) return;
  if (!r->visible) {
    r->visible = true;
    shown_.push_back(&form);
    host_.formShown(form);
    tell([&](Observer& o) { o.shown(form, now_); });
  }
  if (r->resize) {
    ++running_;
    r->resize();
    --running_;
  }
  pump();
}

// Takes the form out of the lists first, then drops whatever could still lead to it. Events are
// removed from head_ onwards, since a pump may be in progress and its index must stay valid. A
// second call for the same form finds it no longer loaded and does nothing.
void Runtime::Unload(Form& form) {
  FormRecord* r = record(form);
  if (!r || r->state != FormRecord::State::Loaded) return;
  r->state = FormRecord::State::Unloaded;
  r->visible = false;
  std::erase(loaded_, &form);
  std::erase(shown_, &form);
  // Every pending event and tick of the form goes with it, and so do its timers.
  queue_.erase(std::remove_if(queue_.begin() + static_cast<std::ptrdiff_t>(head_), queue_.end(),
                              [&](const Event& e) { return e.form == &form; }),
               queue_.end());
  std::erase_if(timers_, [&](const TimerRecord& t) { return &t.timer->form() == &form; });
  if (restingForm_ == &form) {
    restingForm_ = nullptr;
    restingTarget_ = nullptr;
  }
  // Forgetting the press keeps a later release from becoming a click on a form that has gone.
  if (pressForm_ == &form) {
    pressed_ = false;
    pressForm_ = nullptr;
    pressTarget_ = nullptr;
  }
  runOver(form);
  host_.formUnloaded(form);
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &form; });
  if (it != owned_.end()) {
    // The form's own handler may still be running: free it once no handler runs.
    graveyard_.push_back(std::move(*it));
    owned_.erase(it);
  }
  // With the last loaded form gone the program is over. End() sets ended_ beforehand, so this
  // branch is skipped there and the host hears programEnded() once.
  if (loaded_.empty() && !ended_) {
    ended_ = true;
    queue_.clear();
    head_ = 0;
    host_.programEnded();
  }
  reclaim();
}

// The host is told when a run begins, not when a run already on passes to another form.
void Runtime::runStarted(Form& form) {
  const bool was = runOn();
  runForm_ = &form;
  if (!was) host_.runChanged(true);
}

void Runtime::runOver(Form& form) {
  // Unload() calls this for whichever form is going, so a form that does not hold the run is
  // ignored.
  if (runForm_ != &form) return;
  runForm_ = nullptr;
  host_.runChanged(false);
}

void Runtime::End() {
  if (ended_) return;
  ended_ = true;
  queue_.clear();
  head_ = 0;
  // Unload() erases from loaded_, so the loop walks a copy, newest form first.
  std::vector<Form*> forms = loaded_;
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) Unload(**it);
  host_.programEnded();
  reclaim();
}

void Runtime::reclaim() {
  // running_ counts handlers in progress, including those that Load() and Show() call outside a
  // pump, and depth_ covers the pump itself. Freeing a form while either is above zero could
  // destroy code still in use.
  if (running_ == 0 && depth_ == 0) graveyard_.clear();
}

void Runtime::whenIdle(std::function<void()> call) {
  if (handling()) {
    waiting_.push_back(std::move(call));
    return;
  }
  call();
  takeWaiting();
}

// The flag keeps the nested pumps of a replayed call from starting a second replay. If A and B
// wait and A's handler brings in C, then C joins the end and the order is A, B, C.
void Runtime::takeWaiting() {
  // Each runs whole, as if it had just arrived; what it lets in waits behind the rest.
  if (handling() || takingWaiting_) return;
  takingWaiting_ = true;
  while (!waiting_.empty()) {
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
  takingWaiting_ = false;
}

// ---------------------------------------------------------------- events

void Runtime::post(Event e) { queue_.push_back(e); }

// Delivers events until the queue is empty or the program ends; events left at the end of the
// program are discarded. The closing steps depend on their order: depth_ must drop before
// reclaim() can free forms, and the waiting calls come last, when the queue is empty and the
// timers are sorted.
void Runtime::pump() {
  if (depth_ > 0) return;  // an outer pump is running: it will get there
  ++depth_;
  restingBudget_ = kRestingReportBudget;
  while (head_ < queue_.size() && !ended_) {
    // A copy, because a handler may post events and reallocate the queue, or clear it by ending
    // the program.
    const Event e = queue_[head_++];
    dispatch(e);
    if (cursorInside_ && (hitMayHaveChanged_ || currentForm() != restingForm_)) checkRestingCursor();
  }
  queue_.clear();
  head_ = 0;
  sortTimers();
  --depth_;
  reclaim();
  takeWaiting();
}

void Runtime::dispatch(const Event& e) {
  FormRecord* f = record(*e.form);
  if (!f || f->state != FormRecord::State::Loaded) return;
  const auto handlers = [&]() -> ControlHandlers& {
    return f->controls[static_cast<std::size_t>(e.control->designIndex())];
  };
  const std::function<void()>* handler = nullptr;
  switch (e.kind) {
    case EventKind::MouseMove:
      handler = e.control ? &handlers().mouseMove : &f->mouseMove;
      break;
    case EventKind::Click:
      handler = e.control ? &handlers().click : &f->click;
      break;
    case EventKind::Resize:
      handler = &f->resize;
      break;
    case EventKind::Timer: {
      Control& t = *e.control;
      // Disabled, or stopped and started again, by an earlier handler: this tick is void.
      auto it = findTimer(t);
      // A timer due at 1000 and restarted at 1000 with a period of 50 now holds 1050, so the
      // queued event carrying 1000 is ignored.
      if (it == timers_.end() || it->deadline != e.deadline) return;
      // The next tick is one period on from this one: a chain keeps its phase.
      it->deadline += periodOf(t);
      // Moving the deadline may break the order; pump() sorts again once its queue is empty.
      timersSorted_ = false;
      tell([&](Observer& o) { o.tick(t, now_); });
      handler = &handlers().timer;
      break;
    }
  }
  if (handler && *handler) {
    // The count keeps a form that unloads itself in its own handler from being freed before the
    // handler returns.
    ++running_;
    (*handler)();
    --running_;
  }
}

bool Runtime::insideClient(const Form& f, int x, int y) const {
  return x >= 0 && y >= 0 && x < f.clientWidth() && y < f.clientHeight();
}

// Posts a MouseMove when something changed under a cursor that did not move, for example when a
// handler hid the control it rested on. pump() asks after each event, and the report becomes the
// next event in line.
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
  // The new target is remembered even when the budget is spent, so the same change is not reported
  // later in another pump.
  if (restingBudget_ <= 0) return;
  --restingBudget_;
  post({EventKind::MouseMove, f, hit, 0});
}

// ---------------------------------------------------------------- input

void Runtime::observed(Input::Kind kind, int x, int y) {
  if (ended_) return;
  const Input in{kind, x, y, now_};
  tell([&](Observer& o) { o.input(in); });
}

void Runtime::mouseMove(int x, int y) {
  if (handling()) return whenIdle([=, this] { mouseMove(x, y); });
  observed(Input::Kind::Move, x, y);
  // observed() returns silently after the end of the program, and an observer may bring that end
  // about, so ended_ is tested here.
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
  // Recording the target now keeps checkRestingCursor() from reporting this same move a second
  // time.
  restingForm_ = f;
  restingTarget_ = hit;
  post({EventKind::MouseMove, f, hit, 0});
  pump();
}

void Runtime::mouseLeave() {
  if (handling()) return whenIdle([=, this] { mouseLeave(); });
  observed(Input::Kind::Leave);
  cursorLeft();
}

void Runtime::cursorLeft() {
  cursorInside_ = false;
  restingForm_ = nullptr;
  restingTarget_ = nullptr;
}

// Remembers where the press landed and raises no event; the click is decided by mouseRelease().
void Runtime::mousePress() {
  if (handling()) return whenIdle([=, this] { mousePress(); });
  observed(Input::Kind::Press);
  if (ended_) return;
  Form* f = currentForm();
  if (!f || !cursorInside_) return;
  pressed_ = true;
  pressForm_ = f;
  pressTarget_ = f->hitTest(cursorX_, cursorY_);
}

// A click needs the release on the same form and the same target as the press. Pressing one
// control, sliding to another and letting go gives none. A null target is the form itself, so
// press and release on bare background click the form.
void Runtime::mouseRelease() {
  if (handling()) return whenIdle([=, this] { mouseRelease(); });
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
  if (handling()) return whenIdle([=, this] { userResize(w, h); });
  observed(Input::Kind::Resize, w, h);
  if (ended_) return;
  Form* f = currentForm();
  if (!f) return;
  // While this is set formSizeChanged() neither calls the host nor posts, so writing Width and
  // then Height ends in the single Resize posted below.
  userResizing_ = true;
  f->Width = w;
  f->Height = h;
  userResizing_ = false;
  post({EventKind::Resize, f, nullptr, 0});
  pump();
}

void Runtime::userClose() {
  if (handling()) return whenIdle([=, this] { userClose(); });
  observed(Input::Kind::Close);
  if (ended_) return;
  if (Form* f = currentForm()) Unload(*f);
}

// ---------------------------------------------------------------- time

std::vector<Runtime::TimerRecord>::iterator Runtime::findTimer(const Control& timer) {
  return std::find_if(timers_.begin(), timers_.end(), [&](const TimerRecord& r) { return r.timer == &timer; });
}

void Runtime::sortTimers() {
  if (timersSorted_) return;
  std::sort(timers_.begin(), timers_.end());
  timersSorted_ = true;
}

// Starting a running timer moves its one record instead of adding another. With a period of 100, a
// start at 500 is due at 600, and a restart at 550 makes that 650.
void Runtime::startTimer(Control& timer) {
  const std::int64_t due = now_ + periodOf(timer);
  if (auto it = findTimer(timer); it != timers_.end()) {
    it->deadline = due;
  } else {
    timers_.push_back({due, record(timer.form())->serial, timer.designIndex(), &timer});
  }
  timersSorted_ = false;
}

void Runtime::stopTimer(const Control& timer) {
  // Removing a record leaves the others in order, so timersSorted_ needs no change.
  if (auto it = findTimer(timer); it != timers_.end()) timers_.erase(it);
}

void Runtime::timerEnabledChanged(Control& timer) {
  // A form already unloaded (its own handler still running) starts nothing.
  const FormRecord* r = record(timer.form());
  // Any state but Unloaded will do, so a timer enabled while its form is still being built starts
  // counting then.
  if (timer.Enabled && timer.Interval > 0 && r && r->state != FormRecord::State::Unloaded) {
    startTimer(timer);
  } else {
    stopTimer(timer);
  }
}

std::optional<std::int64_t> RuntimeSeam::deadline(const Runtime& runtime, const Control& timer) {
  return runtime.deadline(timer);
}

std::optional<std::int64_t> Runtime::deadline(const Control& timer) const {
  for (const TimerRecord& r : timers_) {
    if (r.timer == &timer) return r.deadline;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Runtime::nextDeadline() const {
  if (ended_ || timers_.empty()) return std::nullopt;
  if (timersSorted_) return timers_.front().deadline;
  // Asked from inside a handler, before the records are in order again.
  return std::min_element(timers_.begin(), timers_.end())->deadline;
}

// counts() is asked just about timers that would beat the earliest found so far, so it must not
// rely on seeing each one.
std::optional<std::int64_t> Runtime::nextDeadline(const std::function<bool(const Control&)>& counts) const {
  if (ended_) return std::nullopt;
  std::optional<std::int64_t> earliest;
  for (const TimerRecord& r : timers_) {
    if ((!earliest || r.deadline < *earliest) && counts(*r.timer)) earliest = r.deadline;
  }
  return earliest;
}

// Posts one tick for each timer due by t before a handler runs. The early break relies on the
// sorting above, and dispatch() discards ticks that an earlier handler made void.
void Runtime::fireDue(std::int64_t t) {
  sortTimers();
  for (const TimerRecord& r : timers_) {
    if (r.deadline > t) break;
    post({EventKind::Timer, &r.timer->form(), r.timer, r.deadline});
  }
  pump();
}


// Steps through the deadlines so that each tick sees now_ at its own time. With a timer of period
// 40 started at 0, advancing to 100 fires at 40 and 80 and leaves now_ at 100. The clock does not
// run backwards: a t in the past leaves it where it is.
void Runtime::advanceTo(std::int64_t t) {
  if (handling()) return whenIdle([=, this] { advanceTo(t); });
  while (!ended_) {
    const auto d = nextDeadline();
    if (!d || *d > t) break;
    now_ = std::max(now_, *d);
    fireDue(now_);
  }
  now_ = std::max(now_, t);
}

// The target time is fixed at the call, even if advanceTo() has to wait for a handler to finish.
// Negative spans count as 0.
void Runtime::runFor(std::int64_t ms) { advanceTo(now_ + std::max<std::int64_t>(ms, 0)); }

// ---------------------------------------------------------------- changes

void Runtime::formSizeChanged(Form& form) {
  const FormRecord* r = record(form);
  if (!r || r->state != FormRecord::State::Loaded) return;
  hitMayHaveChanged_ = true;  // the client area under the cursor may have come or gone
  // Posts without pumping, so a change made outside a handler raises Resize when the next pump
  // runs.
  if (!userResizing_ && r->visible) host_.formResized(form);
  // A changed size raises Resize again; writing the size it already has does not.
  if (!userResizing_) post({EventKind::Resize, &form, nullptr, 0});
}

void Runtime::formCaptionChanged(Form& form) {
  if (isVisible(form)) host_.formCaptionChanged(form);
}

}  // namespace rt
