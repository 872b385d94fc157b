#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "form.h"
#include "form_link.h"
#include "geometry.h"

namespace rt {

// What the runtime asks of a window system. The headless runtime uses the defaults
// (do nothing); the Qt host draws and sizes real windows.
class Host {
 public:
  virtual ~Host() = default;
  virtual void formShown(Form&) {}
  virtual void formUnloaded(Form&) {}
  // The outer Width or Height of a shown form was set by a handler.
  virtual void formResized(Form&) {}
  virtual void formCaptionChanged(Form&) {}
  // Rectangle `r` (twips, client coordinates) of a shown form must be repainted.
  virtual void invalidate(Form&, const Rect& /*r*/) {}
  virtual void programEnded() {}
  // A run of the game is on (`on`: every position of the cursor counts, from the start of
  // the run to its end) or over. A window system may steer the cursor otherwise meanwhile.
  virtual void runChanged(bool /*on*/) {}
};

// One input as the runtime took it, at the logical time it ran (see Runtime::observe).
struct Input {
  enum class Kind { Move, Leave, Press, Release, Resize, Close };
  Kind kind;
  int x = 0, y = 0;  // Move: the point; Resize: the outer size (twips)
  std::int64_t t = 0;
};

// Watches a runtime from outside (tests, tools, a recorder): every tick as its handler is
// about to run and every input as it arrives, each at its logical time. It only looks.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void tick(const Control& /*timer*/, std::int64_t /*t*/) {}
  virtual void input(const Input&) {}
  // `form` has just come on view (before its Resize handler runs).
  virtual void shown(const Form& /*form*/, std::int64_t /*t*/) {}
};

// The forms runtime: loaded forms, mouse routing, timers and the one event queue.
//
// It never reads a clock: it runs on logical time, which only the caller moves on. A
// handler runs at the time of the event it handles: a tick at its own deadline, an input
// at the time the caller had brought the clock to when it handed the input over. A timer
// enabled in a handler counts from that time. So the same inputs at the same logical times
// give the same game, whether the caller is the headless driver (a virtual clock) or a
// window on a real clock that woke late (see LogicalClock, which maps a real clock on).
class Runtime : private FormLink {
 public:
  // Timers never fire faster than this, whatever their Interval.
  static constexpr int kMinimumTimerPeriodMs = 16;

  using Factory = std::function<std::unique_ptr<Form>(Runtime&)>;

  explicit Runtime(Host& host);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Host& host() const { return host_; }

  // Screens by runtime name.
  void registerForm(std::string name, Factory factory);

  // Load: create the form from its design data (hidden) and run its Load handler.
  Form& Load(std::string_view name);
  // Show (never modal): make visible and deliver Resize.
  void Show(Form& form);
  // Unload: the form, its controls, timers and variables are gone; every pending event
  // and tick of it is dropped. Safe from inside the form's own handlers.
  void Unload(Form& form);
  // End: close every form and stop.
  void End();
  bool ended() const { return ended_; }

  // The screen on view: the most recently shown form that is still loaded.
  Form* currentForm() const;
  const std::vector<Form*>& loadedForms() const { return loaded_; }

  // --- Input from the window system, in twips of the current form's client area.
  // A point outside the client area means the cursor has left the window.
  //
  // Input and time come from outside only: a window system may report something while a
  // handler runs (Qt resizes a window from inside the size rule and reports it at once).
  // What arrives while a handler runs waits its turn: it is taken after the handlers it
  // interrupted, in the order it arrived, each at its own logical time (time handed over
  // by advanceTo first, an input at the time by then). Nothing of it runs inside a handler.
  void mouseMove(int x, int y);
  void mouseLeave();
  void mousePress();
  void mouseRelease();
  // The user resized the current window to an outer size of w x h twips.
  void userResize(int w, int h);
  // The user closed the current window.
  void userClose();

  // A handler is running (or events are being handled): what comes in now waits.
  bool handling() const { return depth_ > 0 || running_ > 0; }
  // Runs `call` now if no handler runs, else once the handlers have finished, in turn
  // with every input that waits. A host hands over its own reaction to a window-system
  // report this way when the report may arrive while a handler runs.
  void whenIdle(std::function<void()> call);

  // The program's run is on from here until `form` says it is over or is unloaded (see
  // Host::runChanged). A form starting a run while another's is on takes it over.
  void runStarted(Form& form);
  void runOver(Form& form);
  bool runOn() const { return runForm_ != nullptr; }

  bool cursorInside() const { return cursorInside_; }
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }

  // --- Time, in milliseconds since the program started.
  std::int64_t now() const { return now_; }
  // The earliest deadline of a running timer, if any.
  std::optional<std::int64_t> nextDeadline() const;
  // The earliest deadline among the running timers for which `counts` holds, if any.
  std::optional<std::int64_t> nextDeadline(const std::function<bool(const Control&)>& counts) const;
  // Time runs on to `t`: every deadline on the way fires in turn, in order, each at its
  // own time (timers of one instant in load order of their forms, then design order);
  // then the time is `t`. A time already past changes nothing.
  void advanceTo(std::int64_t t);
  // advanceTo(now() + ms).
  void runFor(std::int64_t ms);

  // Tells `observer` of every tick, input and screen shown from now on, after those
  // watching already. It must outlive the runtime or be taken off first.
  void observe(Observer& observer);
  void unobserve(Observer& observer);

 private:
  friend FormLink& linkOf(Runtime& runtime, Badge<Form>);
  friend struct RuntimeSeam;

  // FormLink: what forms and controls tell the runtime.
  void formCreated(Form& form, std::size_t controls) override;
  void formDestroyed(const Form& form) override;
  void setHandler(const Form& form, Handler which, std::function<void()> handler) override;
  void setHandler(const Control& control, Handler which, std::function<void()> handler) override;
  bool isLoaded(const Form& form) const override;
  bool isVisible(const Form& form) const override;
  void timerEnabledChanged(Control& timer) override;
  void controlPlaceChanging(const Control& control) override {
    if (&control.form() == restingForm_ && cursorInside_ && control.Visible &&
        control.bounds().contains(cursorX_, cursorY_)) {
      hitMayHaveChanged_ = true;
    }
  }
  void formDamaged(Form& form, const Rect& r) override {
    // The forms shown are the loaded forms on view.
    for (const Form* f : shown_) {
      if (f == &form) {
        host_.invalidate(form, r);
        return;
      }
    }
  }
  void formSizeChanged(Form& form) override;
  void formCaptionChanged(Form& form) override;

  // When `timer` ticks next, if it runs.
  std::optional<std::int64_t> deadline(const Control& timer) const;

  enum class EventKind { MouseMove, Click, Timer, Resize };
  struct Event {
    EventKind kind;
    Form* form;
    Control* control;        // null: the form itself
    std::int64_t deadline;   // timers: the deadline this tick belongs to
  };

  void observed(Input::Kind kind, int x = 0, int y = 0);
  // The handlers of one control.
  struct ControlHandlers {
    std::function<void()> mouseMove, click, timer;
  };
  // The runtime's record of a form, from its construction to its destruction. Handlers
  // live here, at a fixed address, until the form is freed: a running handler may load,
  // unload or rebind anything else.
  struct FormRecord {
    enum class State { Building, Loaded, Unloaded };
    Form* form;
    std::uint64_t serial;  // creation number: load order, for timers of one instant
    State state = State::Building;
    bool visible = false;
    std::function<void()> load, resize, click, mouseMove;
    std::vector<ControlHandlers> controls;  // by design index, sized once
  };

  // A running timer: the runtime's own record of when it ticks next.
  struct TimerRecord {
    std::int64_t deadline;
    std::uint64_t serial;  // its form's load number
    int design;            // its design index
    Control* timer;
    bool operator<(const TimerRecord& o) const {
      if (deadline != o.deadline) return deadline < o.deadline;
      if (serial != o.serial) return serial < o.serial;
      return design < o.design;
    }
  };

  FormRecord* record(const Form& form) const;
  static int periodOf(const Control& timer);
  void post(Event e);
  void pump();
  void dispatch(const Event& e);
  void checkRestingCursor();
  void cursorLeft();
  bool insideClient(const Form& f, int x, int y) const;
  void startTimer(Control& timer);
  void stopTimer(const Control& timer);
  std::vector<TimerRecord>::iterator findTimer(const Control& timer);
  void sortTimers();
  void fireDue(std::int64_t t);
  void reclaim();
  // Takes in turn what came in while handlers ran; only the outermost caller does.
  void takeWaiting();

  Host& host_;
  // Watching, in the order they came; one taken off while they are told is left null
  // until the telling is over.
  std::vector<Observer*> observers_;
  int telling_ = 0;
  template <class F>
  void tell(F&& f);
  std::map<std::string, Factory, std::less<>> factories_;
  // Before the forms: a form tells the runtime as it is freed.
  // Found by form at every dispatch.
  std::unordered_map<const Form*, std::unique_ptr<FormRecord>> records_;
  std::vector<Form*> loaded_;      // load order
  std::vector<Form*> shown_;       // show order
  std::vector<std::unique_ptr<Form>> owned_;
  std::vector<std::unique_ptr<Form>> graveyard_;  // unloaded, freed once no handler runs
  // Pending events: queue_[head_] onwards. Emptied at the end of every pump, so it grows
  // to its peak once and then reuses its storage.
  std::vector<Event> queue_;
  std::size_t head_ = 0;
  // Every running timer. Between events in firing order: deadline, then load order of
  // its form, then design order. While events are handled, a tick or a start moves a
  // deadline in place and the order is restored once, after the last event. Only a
  // handful run at once; the storage is reused.
  std::vector<TimerRecord> timers_;
  bool timersSorted_ = true;
  // Input, time and host calls that arrived while a handler ran, in arrival order.
  std::deque<std::function<void()>> waiting_;
  bool takingWaiting_ = false;
  int depth_ = 0;                  // nesting of pump()
  int running_ = 0;                // handlers on the stack
  int restingBudget_ = 0;
  bool userResizing_ = false;
  bool ended_ = false;
  Form* runForm_ = nullptr;  // the form whose run is on
  std::uint64_t nextSerial_ = 1;
  std::int64_t now_ = 0;

  bool cursorInside_ = false;
  int cursorX_ = 0, cursorY_ = 0;
  // What the cursor is known to be over: the target of the last report (or the baseline
  // taken when a new screen came on view).
  Form* restingForm_ = nullptr;
  Control* restingTarget_ = nullptr;
  // Something that can change what lies under the resting cursor has changed since the
  // last look: a control whose place or visibility changed over the cursor, a form resized.
  bool hitMayHaveChanged_ = false;

  bool pressed_ = false;
  Form* pressForm_ = nullptr;
  Control* pressTarget_ = nullptr;
};

}  // namespace rt
