#pragma once

#include <cstdint>
#include <optional>

#include "runtime/logical_clock.h"

namespace rt {

class Form;
class Runtime;

// What every host does alike between its window system and the runtime, whatever the
// toolkit: it drives the runtime on its logical clock, knows the form on view and the end
// of the program, and turns pointer input, already in twips by the host's pixel rule,
// into the runtime's mouse reports. A host only translates its window system's events and
// time into these calls, and shows the form this core says is on view.
class HostCore {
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

  // The runtime showed `form`: it is on view now (true), unless the program has ended.
  bool shown(Form& form);
  // The runtime unloaded `form`: if it was on view, the runtime's current form (if any)
  // takes its place (true: the host shows that one now).
  bool unloaded(Form& form);
  // Whether `form` is the one on view.
  bool onView(const Form& form) const { return &form == form_; }
  // The program has ended: nothing is on view any more.
  void end();

 private:
  void cursorAt(int x, int y);

  Runtime* runtime_ = nullptr;
  std::optional<LogicalClock> clock_;
  Form* form_ = nullptr;
  bool ended_ = false;
};

}  // namespace rt
