// The gates slide back and forth along the bottom lane, each on two timers (one per
// direction; which one is enabled is the gate's direction). The sweeper crosses the
// course from right to left.
#include "course/course_form.h"

namespace sorori {

namespace {

constexpr int kRightLimit = 9360;
constexpr int kLeftLimit = 3600;
constexpr int kRedStep = 20;
constexpr int kBlueStep = 22;
constexpr int kYellowStep = 20;
constexpr int kSweeperStep = 400;

}  // namespace

// Each gate turns in the tick that carries it past a limit; its partner's first tick
// brings it back.

void CourseForm::Timer2_Timer() {
  if (Command4.Left <= kRightLimit) Command4.Left = Command4.Left + kRedStep;
  if (Command4.Left > kRightLimit) {
    Timer2.Enabled = false;
    Timer3.Enabled = true;
  }
}

void CourseForm::Timer3_Timer() {
  if (Command4.Left >= kLeftLimit) Command4.Left = Command4.Left - kRedStep;
  if (Command4.Left < kLeftLimit) {
    Timer3.Enabled = false;
    Timer2.Enabled = true;
  }
}

void CourseForm::Timer4_Timer() {
  if (Command5.Left <= kRightLimit) Command5.Left = Command5.Left + kBlueStep;
  if (Command5.Left > kRightLimit) {
    Timer4.Enabled = false;
    Timer5.Enabled = true;
  }
}

void CourseForm::Timer5_Timer() {
  if (Command5.Left >= kLeftLimit) Command5.Left = Command5.Left - kBlueStep;
  if (Command5.Left < kLeftLimit) {
    Timer5.Enabled = false;
    Timer4.Enabled = true;
  }
}

void CourseForm::Timer6_Timer() {
  if (Command9.Left <= kRightLimit) Command9.Left = Command9.Left + kYellowStep;
  if (Command9.Left > kRightLimit) {
    Timer6.Enabled = false;
    Timer7.Enabled = true;
  }
}

void CourseForm::Timer7_Timer() {
  if (Command9.Left >= kLeftLimit) Command9.Left = Command9.Left - kYellowStep;
  if (Command9.Left < kLeftLimit) {
    Timer7.Enabled = false;
    Timer6.Enabled = true;
  }
}

// Once the sweeper lies wholly left of the client area it has nothing left to touch: the
// timer stops there, so its Left stays bounded however long the course lives (also when
// the upper-area zone starts the timer again later).
void CourseForm::Timer24_Timer() {
  if (Command21.Left + Command21.Width > 0) Command21.Left = Command21.Left - kSweeperStep;
  if (Command21.Left + Command21.Width <= 0) Timer24.Enabled = false;
}

}  // namespace sorori
