#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/logical_clock.h"
#include "runtime/runtime.h"

namespace rt {

// What every host does alike between its window system and the runtime, whatever the
// toolkit: it drives the runtime on its logical clock, knows the form on view and the end
// of the program, answers the runtime's host calls for the form on view alone, and turns
// pointer input, already in twips by the host's pixel rule, into the runtime's mouse
// reports. A host only translates its window system's events and time into these calls,
// and shows what the hooks below hand it.
class HostCore : public Host {
 public:
  // Drive `runtime` from real time `real` (milliseconds) on; its logical clock starts
  // there, with no form on view yet.
  void attach(Runtime& runtime, std::int64_t real);
  // Let go of the runtime (before it is destroyed).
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

  // Runs `task` once the host has drawn all it had to draw, at its next paint: for what
  // must wait until the screen shown now is on the screen, outside the runtime's calls.
  void afterNextPaint(std::function<void()> task) { afterPaint_.push_back(std::move(task)); }

  // Host
  void formShown(Form& form) final;
  void formUnloaded(Form& form) final;
  void formResized(Form& form) final;
  void formCaptionChanged(Form& form) final;
  void invalidate(Form& form, const Rect& r) final;
  void programEnded() final;

 protected:

  // Brings the runtime's clock up to real time `real`, firing what fell due, held at
  // logical time `hold` if given; false once the program has ended or with no runtime.
  bool catchUp(std::int64_t real, std::optional<std::int64_t> hold = std::nullopt);

  // Pointer input at (x, y) twips of the client area, after catchUp. Reports come only
  // when the pointer reaches another point: a move to the point the cursor already has
  // is no move. A button counts where it goes down or up, even if no move reported that
  // spot yet.
  void move(int x, int y);
  void press(int x, int y);
  void release(int x, int y);
  void leave();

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

  Runtime* runtime_ = nullptr;
  std::optional<LogicalClock> clock_;
  Form* form_ = nullptr;
  bool ended_ = false;
  std::vector<std::function<void()>> afterPaint_;
};

}  // namespace rt
