// The trigger marks and zones: three P marks that switch the motions and open the way
// into the upper area, the two bar zones and the guard of the upper area.
#include "course/course_form.h"
#include "frame/palette.h"

namespace sorori {

namespace {

constexpr int kBarStep = 2;
constexpr int kLeftBarLimit = 2890;
constexpr int kRightBarLimit = 3180;

}  // namespace

void CourseForm::bindTriggers() {
  Command3.onMouseMove([this] { Command3_MouseMove(); });
  Command6.onMouseMove([this] { Command6_MouseMove(); });
  Command7.onMouseMove([this] { Command7_MouseMove(); });
  control(legend::kLeftBarZone).onMouseMove([this] { Label1_MouseMove(); });
  control(legend::kRightBarZone).onMouseMove([this] { Label3_MouseMove(); });
  control(legend::kUpperArea).onMouseMove([this] { Label17_MouseMove(); });
}

// The first P mark sets the three gates sliding right.
void CourseForm::Command3_MouseMove() {
  if (!Timer1.Enabled) return;
  Timer2.Enabled = true;
  Timer4.Enabled = true;
  Timer6.Enabled = true;
  Command3.Visible = false;
}

// The second P mark acts only once the first is gone: the black block becomes a P mark.
void CourseForm::Command6_MouseMove() {
  if (!Timer1.Enabled || Command3.Visible) return;
  Command6.Visible = false;
  Command7.BackColor = kLightYellow;
}

// Black, it is a deadly block; as the third P mark it stops the gates where they are,
// starts both crosses and opens the way into the upper area.
void CourseForm::Command7_MouseMove() {
  if (!Timer1.Enabled) return;
  if (Command7.BackColor == kBlack) {
    ShowGameOver();
    return;
  }
  Command7.Visible = false;
  Timer2.Enabled = false;
  Timer3.Enabled = false;
  Timer4.Enabled = false;
  Timer5.Enabled = false;
  Timer6.Enabled = false;
  Timer7.Enabled = false;
  Timer8.Enabled = true;
  Timer12.Enabled = true;
  Timer18.Enabled = true;
  Timer20.Enabled = true;
  Pass14 = 1;
  Pass13 = 1;
}

// Left half of the bar corridor: the bars close in on the left. The test comes before the
// step, so the last step carries them one past the limit (2888).
void CourseForm::Label1_MouseMove() {
  if (!Timer1.Enabled || Command2(0).Left < kLeftBarLimit) return;
  for (int i = 0; i <= 2; ++i) Command2(i).Left = Command2(i).Left - kBarStep;
}

// Right half: the bars close in on the right, up to 3182.
void CourseForm::Label3_MouseMove() {
  if (!Timer1.Enabled || Command2(0).Left > kRightBarLimit) return;
  for (int i = 0; i <= 2; ++i) Command2(i).Left = Command2(i).Left + kBarStep;
}

// The upper area reached without passing the third P mark means a jump over blocks:
// the sweeper answers it.
void CourseForm::Label17_MouseMove() {
  if (Timer1.Enabled && Pass14 == 0) Timer24.Enabled = true;
}

}  // namespace sorori
