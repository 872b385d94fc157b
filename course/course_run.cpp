// The run, its clock and the miss rule. The run is on exactly while Timer1 is enabled:
// only the S mark switches it on, and nothing switches it off again.
#include <limits>
#include <string>

#include "frame/screen_flow.h"
#include "course/course_form.h"

namespace sorori {

void CourseForm::Form_Load() {
  Pass1 = 0;
  Pass2 = 0;
  Pass3 = 0;
  Pass4 = 0;
  Pass5 = 0;
  Pass6 = 0;
  Pass7 = 0;
  Pass8 = 0;
  Pass9 = 0;
  Pass10 = 0;
  Pass11 = 0;
  Pass12 = 0;
  Pass13 = 0;
  Pass14 = 0;
}

void CourseForm::Form_Resize() { applySizeRule(*this); }

// Bare background: a miss whether the run is on or not.
void CourseForm::Form_Click() { ShowGameOver(); }

// The course is gone once this returns; callers do nothing more.
void CourseForm::ShowGameOver() { SwitchScreen(*this, kGameOverScreen); }

// The S mark: starts the run. It hides itself, so it acts once per course.
void CourseForm::Command8_MouseMove() {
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

void CourseForm::MissIfRunOn() {
  if (Timer1.Enabled) ShowGameOver();
}

// The deadly blocks: walls, bars, gates, both crosses and the sweeper.
void CourseForm::Command1_MouseMove(int /*Index*/) { MissIfRunOn(); }
void CourseForm::Command2_MouseMove(int /*Index*/) { MissIfRunOn(); }
void CourseForm::Command4_MouseMove() { MissIfRunOn(); }
void CourseForm::Command5_MouseMove() { MissIfRunOn(); }
void CourseForm::Command9_MouseMove() { MissIfRunOn(); }
void CourseForm::Command10_MouseMove() { MissIfRunOn(); }
void CourseForm::Command11_MouseMove() { MissIfRunOn(); }
void CourseForm::Command12_MouseMove() { MissIfRunOn(); }
void CourseForm::Command13_MouseMove() { MissIfRunOn(); }
void CourseForm::Command14_MouseMove() { MissIfRunOn(); }
void CourseForm::Command15_MouseMove() { MissIfRunOn(); }
void CourseForm::Command16_MouseMove() { MissIfRunOn(); }
void CourseForm::Command17_MouseMove() { MissIfRunOn(); }
void CourseForm::Command18_MouseMove() { MissIfRunOn(); }
void CourseForm::Command19_MouseMove() { MissIfRunOn(); }
void CourseForm::Command21_MouseMove() { MissIfRunOn(); }

}  // namespace sorori
