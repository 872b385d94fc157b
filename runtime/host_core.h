#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "runtime/drawn_pointers.h"
#include "runtime/logical_clock.h"
#include "runtime/runtime.h"

namespace rt {

// What every host does alike between its window system and the runtime, whatever the
// toolkit: it drives the runtime on its logical clock, knows the form on view and the end
// of the program, answers the runtime's host calls for the form on view alone, and turns
// pointer input, already in twips by the host's pixel rule, into the runtime's mouse
// reports. A host only translates its window system's events and time into these calls,
// and shows what the hooks below hand it.
//
// It also keeps the two things every host does with time alike:
// - input played in place of the user's (a scenario, a watched run): logical time is held
//   at each input's instant until it has run, and the window's own pointer is ignored
//   meanwhile;
// - when the host has to wake: at every deadline of a timer that may change what is drawn
//   (while something moves, each frame catches up), and at rest only within the pause
//   rule, for the ticks known to change nothing.
class HostCore : public Host, private Observer {
 public:
  // A tick known to change nothing waits at most this long after its deadline for a
  // wake-up, well within the lateness the clock catches up without a pause.
  static constexpr std::int64_t kQuietWaitMs = LogicalClock::kMaxCatchUpMs - 50;

  HostCore() = default;
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  // Drive `runtime` from real time `real` (milliseconds on the host's clock) on; its
  // logical clock starts there, with no form on view yet. The host's own part follows
  // (attached()), whichever way the call comes.
  void attach(Runtime& runtime, std::int64_t real);
  // Let go of the runtime (before it is destroyed), the host's own part with it.
  void detach();

  Runtime* runtime() const { return runtime_; }
  // The runtime's logical clock, while a runtime is attached.
  LogicalClock* clock() { return clock_ ? &*clock_ : nullptr; }
  const LogicalClock* clock() const { return clock_ ? &*clock_ : nullptr; }
  // The form on view, if any.
  Form* form() const { return form_; }
  bool ended() const { return ended_; }
  // Real milliseconds taken out of the runtime's time as pauses (stalls) so far.
  std::int64_t paused() const { return clock_ ? clock_->paused() : 0; }
  // The host's real time now (milliseconds, the clock attach() was given).
  virtual std::int64_t realNow() const = 0;
  // The logical time of this moment, as the clock stands now (ahead of the runtime's time
  // by what has not been caught up yet).
  std::int64_t logicalNow() const { return clock_ ? realNow() - clock_->realTime(0) : 0; }

  // The real time the host should wake at next to catch up: the next deadline of a timer
  // that may change what is drawn, or kQuietWaitMs after the earliest deadline if that
  // comes first; while time is held, the hold if it comes first, and nothing more once
  // time stands there. None when nothing is due. A timer is quiet (its ticks may wait)
  // while its last tick damaged nothing and since then nothing was damaged and the
  // screen stayed.
  std::optional<std::int64_t> nextWake() const;

  // ---- Input played in place of the user's
  //
  // Logical time goes no further than `t` until the hold is moved or released; once it
  // stands at `t`, with every tick due by then fired at its own time, `reached` runs (once):
  // the moment to hand the runtime what is due at `t` and move the hold on. Real time
  // passes between as it would for the user's input; a stall is a pause as always. With
  // no `reached`, time just stands at `t`.
  void holdTimeAt(std::int64_t t, std::function<void()> reached = {});
  // Logical time runs free again, from where it stood (a long hold is taken out as a
  // stall is).
  void releaseTime();
  bool timeHeld() const { return hold_.has_value(); }
  // Whether the window's own pointer reports go to the runtime: they do until told
  // otherwise. When they go again, the runtime's cursor is the user's pointer from then
  // on: where it is in the window, or outside.
  void takeUserInput(bool take);
  bool takesUserInput() const { return userInput_; }

  // One input of a scenario: it runs at logical time `t`.
  struct ScriptedInput {
    std::int64_t t;
    std::function<void(Runtime&)> deliver;
  };
  // Plays `inputs` (in time order, from the runtime's present time on) in place of the
  // user's: each runs at its logical time exactly, after every tick due by then, and the
  // window's own pointer is ignored meanwhile. After the last input the clock runs on and
  // the user's pointer takes over again.
  void play(std::vector<ScriptedInput> inputs);
  // A scenario given to play() is playing. Over when the program ends, whatever of the
  // scenario is left.
  bool playing() const { return !script_.empty() && !ended_; }

  // Something drawn beside the form that follows time (a raced run's pointer): while
  // given, `frame` runs once every display frame (Runtime::kMinimumTimerPeriodMs).
  void followFrames(std::function<void()> frame);

  // Runs `task` once the host has drawn all it had to draw, at its next paint: for what
  // must wait until the screen shown now is on the screen, outside the runtime's calls.
  void afterNextPaint(std::function<void()> task) { afterPaint_.push_back(std::move(task)); }

  // The host draws the pointer of `look` over the form on view with its tip at `at`
  // (twips of the client area), or no more (none: also a point outside the client area);
  // the host draws it with the form, by the one renderer. Detached, it draws none.
  void showPointer(PointerLook look, std::optional<Point> at);
  const DrawnPointers& pointers() const { return pointers_; }

  // Host
  void formShown(Form& form) final;
  void formUnloaded(Form& form) final;
  void formResized(Form& form) final;
  void formCaptionChanged(Form& form) final;
  void invalidate(Form& form, const Rect& r) final;
  void programEnded() final;

 protected:
  // Brings the runtime's clock up to real time `real`, firing what fell due, up to any
  // hold, where what it waits for runs; false once the program has ended or with no
  // runtime. While the host's time stands (timeStands()) nothing moves.
  bool catchUp(std::int64_t real);

  // The user's pointer at (x, y) twips of the client area at real time `real`: the clock
  // is brought up to then and the runtime told, unless input is played in place of the
  // user's (then only where the pointer is counts). Reports come only when the pointer
  // reaches another point: a move to the point the cursor already has is no move. A
  // button counts where it goes down or up, even if no move reported that spot yet.
  void userMove(std::int64_t real, int x, int y);
  void userPress(std::int64_t real, int x, int y);
  void userRelease(std::int64_t real, int x, int y);
  void userLeave(std::int64_t real);

  // The same into the runtime at once, after catchUp, whoever's input it is.
  void move(int x, int y);
  void press(int x, int y);
  void release(int x, int y);
  void leave();

  // Forgets which timers are quiet (everything is to be drawn anew).
  void forgetQuiet();

  // The host's own part of attach() and detach().
  virtual void attached() {}
  virtual void detached() {}
  // The host's time stands still for now (a hidden page): catching up moves nothing.
  virtual bool timeStands() const { return false; }
  // When the host wakes has changed outside a catch-up (a hold set or released): a host
  // that keeps a timer of its own catches up and sets it again.
  virtual void wakeChanged() {}
  // followFrames() was given a frame to follow (or none): the host calls frameDue() once
  // every display frame while `want` holds.
  virtual void framesWanted(bool /*want*/) {}
  void frameDue();

  // What the host shows. `form` is on view now, in place of what was (a screen shown,
  // or the one left when the screen on view was unloaded): its caption, icon and size,
  // and all of it to be drawn anew.
  virtual void adopt(Form& form) = 0;
  // The runtime showed `form`, adopted just now.
  virtual void cameOnView(Form& /*form*/) {}
  // The form on view set its own size.
  virtual void resized(Form& form) = 0;
  // The form on view has a new caption.
  virtual void captioned(Form& form) = 0;
  // Twips `r` of the form on view are to be drawn again.
  virtual void damaged(const Rect& r) = 0;
  // The program has ended; nothing is on view any more.
  virtual void closed() = 0;
  // `form` was unloaded, on view or not: its timers are gone.
  virtual void unloaded(Form& /*form*/) {}

 protected:
  // The host has drawn all it had to draw: what waited for that runs now.
  void drawn();
  bool awaitsDrawing() const { return !afterPaint_.empty(); }

 private:
  void cursorAt(int x, int y);
  // Observer: which tick is running, so that what it damages is known.
  void tick(const Control& timer, std::int64_t t) override;
  void input(const Input& in) override;
  // The tick that ran last is over: quiet if it damaged nothing.
  void tickOver();
  // Holds time at the next input of the script (or lets the user take over after it).
  void holdForScript();
  // The user's pointer report at real time `real` (at `at`, none: outside) goes to the
  // runtime, the clock caught up for it; else only where the pointer is is kept.
  bool userInputGoes(std::int64_t real, std::optional<Point> at);

  Runtime* runtime_ = nullptr;
  std::optional<LogicalClock> clock_;
  Form* form_ = nullptr;
  bool ended_ = false;
  std::vector<std::function<void()>> afterPaint_;

  // Where logical time is held, and what runs when it gets there.
  struct Hold {
    std::int64_t t = 0;
    std::function<void()> reached;
    bool arrived = false;  // `reached` has run
  };
  std::optional<Hold> hold_;
  bool catchingUp_ = false;
  bool userInput_ = true;  // the window's pointer reports reach the runtime
  // Where the user's pointer is (twips), as its reports tell while they are ignored;
  // none: outside, or not known to be inside.
  std::optional<Point> userPointer_;
  std::deque<ScriptedInput> script_;  // what play() has left to play

  // Timers whose ticks are known to change nothing for now.
  std::unordered_set<const Control*> quiet_;
  const Control* ticking_ = nullptr;  // the timer whose tick runs, until the next event
  bool tickDamaged_ = false;

  std::function<void()> frame_;  // followFrames()

  DrawnPointers pointers_;
};

}  // namespace rt
