// The two crosses. Each centre block travels around the rectangle Left 4560..7320,
// Top 1200..2400 on a chain of four timers; its arms turn around it on another chain,
// a quarter turn every 60 ticks. An arm timer knows its centre only by which centre
// timer is enabled: it adds the arms' own turning step to that centre's step.
#include <array>

#include "course/course_form.h"

namespace sorori {

namespace {

constexpr int kCentreStep = 10;
constexpr std::int32_t kUpright = 120;   // ticks of a down or up phase of a centre
constexpr std::int32_t kAcross = 276;    // ticks of a right or left phase
constexpr std::int32_t kQuarterTurn = 60;

// Twips added to Left and Top of each arm per tick, by the centre phase found running.
struct ArmStep {
  int left;
  int top;
};
struct ArmRow {
  ArmStep leftArm, below, rightArm, above;
};
// Order: centre moving down, right, up, left.
constexpr std::array<ArmRow, 4> kArmSteps{{
    {{+20, +30}, {+20, -10}, {-20, -10}, {-20, +30}},
    {{+30, +20}, {+30, -20}, {-10, -20}, {-10, +20}},
    {{+20, +10}, {+20, -30}, {-20, -30}, {-20, +10}},
    {{+10, +20}, {+10, -20}, {-30, -20}, {-30, +20}},
}};

void step(rt::Control& arm, const ArmStep& s) {
  arm.Left = arm.Left + s.left;
  arm.Top = arm.Top + s.top;
}

void applyRow(const ArmRow& row, rt::Control& leftArm, rt::Control& below, rt::Control& rightArm,
              rt::Control& above) {
  step(leftArm, row.leftArm);
  step(below, row.below);
  step(rightArm, row.rightArm);
  step(above, row.above);
}

}  // namespace

void CourseForm::countTick(std::int32_t& counter, std::int32_t length, rt::Control& self, rt::Control& next) {
  counter = counter + 1;
  if (counter >= length) {
    counter = 0;
    self.Enabled = false;
    next.Enabled = true;
  }
}

// Each centre timer is tested on its own; in play exactly one of them is enabled.
void CourseForm::moveArms(const CentreChain& centre, const Arms& arms) {
  const std::array<const rt::Control*, 4> timers{&centre.down, &centre.rightward, &centre.up, &centre.leftward};
  for (std::size_t i = 0; i < timers.size(); ++i) {
    if (timers[i]->Enabled) applyRow(kArmSteps[i], arms.left, arms.below, arms.right, arms.above);
  }
}

// --- Blue centre Command10: down, right, up, left.

void CourseForm::Timer12_Timer() {
  Command10.Top = Command10.Top + kCentreStep;
  countTick(Counter2, kUpright, Timer12, Timer13);
}

void CourseForm::Timer13_Timer() {
  Command10.Left = Command10.Left + kCentreStep;
  countTick(Counter2, kAcross, Timer13, Timer14);
}

void CourseForm::Timer14_Timer() {
  Command10.Top = Command10.Top - kCentreStep;
  countTick(Counter2, kUpright, Timer14, Timer15);
}

void CourseForm::Timer15_Timer() {
  Command10.Left = Command10.Left - kCentreStep;
  countTick(Counter2, kAcross, Timer15, Timer12);
}

// --- Red centre Command19: the same round; it starts on its up phase, half a lap behind.

void CourseForm::Timer16_Timer() {
  Command19.Top = Command19.Top + kCentreStep;
  countTick(Counter4, kUpright, Timer16, Timer17);
}

void CourseForm::Timer17_Timer() {
  Command19.Left = Command19.Left + kCentreStep;
  countTick(Counter4, kAcross, Timer17, Timer18);
}

void CourseForm::Timer18_Timer() {
  Command19.Top = Command19.Top - kCentreStep;
  countTick(Counter4, kUpright, Timer18, Timer19);
}

void CourseForm::Timer19_Timer() {
  Command19.Left = Command19.Left - kCentreStep;
  countTick(Counter4, kAcross, Timer19, Timer16);
}

// --- Blue arms: each phase names the arm that stands left of, below, right of and above
// the centre as the phase begins.

void CourseForm::Timer8_Timer() {
  moveArms({Timer12, Timer13, Timer14, Timer15}, {Command11, Command12, Command13, Command14});
  countTick(Counter1, kQuarterTurn, Timer8, Timer9);
}

void CourseForm::Timer9_Timer() {
  moveArms({Timer12, Timer13, Timer14, Timer15}, {Command14, Command11, Command12, Command13});
  countTick(Counter1, kQuarterTurn, Timer9, Timer10);
}

void CourseForm::Timer10_Timer() {
  moveArms({Timer12, Timer13, Timer14, Timer15}, {Command13, Command14, Command11, Command12});
  countTick(Counter1, kQuarterTurn, Timer10, Timer11);
}

void CourseForm::Timer11_Timer() {
  moveArms({Timer12, Timer13, Timer14, Timer15}, {Command12, Command13, Command14, Command11});
  countTick(Counter1, kQuarterTurn, Timer11, Timer8);
}

// --- Red arms.

void CourseForm::Timer20_Timer() {
  moveArms({Timer16, Timer17, Timer18, Timer19}, {Command15, Command16, Command17, Command18});
  countTick(Counter3, kQuarterTurn, Timer20, Timer21);
}

void CourseForm::Timer21_Timer() {
  moveArms({Timer16, Timer17, Timer18, Timer19}, {Command18, Command15, Command16, Command17});
  countTick(Counter3, kQuarterTurn, Timer21, Timer22);
}

void CourseForm::Timer22_Timer() {
  moveArms({Timer16, Timer17, Timer18, Timer19}, {Command17, Command18, Command15, Command16});
  countTick(Counter3, kQuarterTurn, Timer22, Timer23);
}

void CourseForm::Timer23_Timer() {
  moveArms({Timer16, Timer17, Timer18, Timer19}, {Command16, Command17, Command18, Command15});
  countTick(Counter3, kQuarterTurn, Timer23, Timer20);
}

}  // namespace sorori
