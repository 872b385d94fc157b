// The run, its clock and the miss rule. The run is on exactly while Timer1 is enabled:
// only the S mark switches it on, and nothing switches it off again.
#include <limits>
#include <string>

#include "course/course_form.h"
#include "frame/screen_flow.h"

namespace sorori {

void CourseForm::bindRun() {
  onLoad([this] { Form_Load(); });
  onResize([this] { Form_Resize(); });
  onClick([this] { Form_Click(); });
  Command8.onMouseMove([this] { Command8_MouseMove(); });
  Timer1.onTimer([this] { Timer1_Timer(); });
  // Every deadly block, single or control array, shares one handler.
  for (const legend::Entry& e : legend::entries()) {
    switch (e.role) {
      case legend::Role::Wall:
      case legend::Role::Bar:
        controlArray(e.name).onMouseMove([this](int /*Index*/) { DeadlyBlock_MouseMove(); });
        break;
      case legend::Role::Gate:
      case legend::Role::CrossCentre:
      case legend::Role::CrossArm:
      case legend::Role::Sweeper: control(e.name).onMouseMove([this] { DeadlyBlock_MouseMove(); }); break;
      default: break;
    }
  }
}

void CourseForm::Form_Load() {
  for (const auto& flag : kFlags) this->*flag.second = 0;
}

void CourseForm::Form_Resize() { applySizeRule(*this); }

// Bare background: a miss whether the run is on or not.
void CourseForm::Form_Click() { ShowGameOver(); }

// The course is gone once this returns; callers do nothing more.
void CourseForm::ShowGameOver() { SwitchScreen(*this, kGameOverScreen); }

// The S mark: starts the run. It hides itself, so it acts once per course. The run is
// over when the course goes (the clear screen or a miss): the window system is told both.
void CourseForm::Command8_MouseMove() {
  runtime().runStarted(*this);
  Timer1.Enabled = true;
  Command8.Visible = false;
  Module1.ElapsedSeconds = 0;
  Counter1 = 0;
  Counter2 = 0;
  Counter3 = 0;
  Counter4 = 0;
}

// The clock. The count stops at the largest value rather than wrap to a negative time.
void CourseForm::Timer1_Timer() {
  if (Module1.ElapsedSeconds < std::numeric_limits<std::int32_t>::max()) {
    Module1.ElapsedSeconds = Module1.ElapsedSeconds + 1;
  }
  Label8.Caption = std::to_string(Module1.ElapsedSeconds);
}

// Contact with a deadly block ends the run; before the start it does nothing.
void CourseForm::DeadlyBlock_MouseMove() {
  if (Timer1.Enabled) ShowGameOver();
}

}  // namespace sorori
