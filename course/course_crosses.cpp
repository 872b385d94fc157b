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

// The phases of a centre: its step per tick and how many ticks the phase lasts.
struct CentrePhase {
  int left;
  int top;
  std::int32_t ticks;
};
// Down, right, up, left.
constexpr std::array<CentrePhase, 4> kCentrePhases{{
    {0, +kCentreStep, kUpright},
    {+kCentreStep, 0, kAcross},
    {0, -kCentreStep, kUpright},
    {-kCentreStep, 0, kAcross},
}};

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

void CourseForm::bindCrosses() {
  for (const Cross& cross : {crossOf(legend::kBlueCross, &CourseForm::Counter2, &CourseForm::Counter1),
                             crossOf(legend::kRedCross, &CourseForm::Counter4, &CourseForm::Counter3)}) {
    for (int phase = 0; phase < 4; ++phase) {
      const auto p = static_cast<std::size_t>(phase);
      cross.centreTimers[p]->onTimer([this, cross, phase] { CrossCentre_Timer(cross, phase); });
      cross.armTimers[p]->onTimer([this, cross, phase] { CrossArms_Timer(cross, phase); });
    }
  }
}

CourseForm::Cross CourseForm::crossOf(const legend::Cross& names, std::int32_t CourseForm::*centreTicks,
                                      std::int32_t CourseForm::*armTicks) const {
  Cross c{control(names.centre), {}, {}, {}, centreTicks, armTicks};
  for (std::size_t i = 0; i < 4; ++i) {
    c.arms[i] = &control(names.arms[i]);
    c.centreTimers[i] = &control(names.centreTimers[i]);
    c.armTimers[i] = &control(names.armTimers[i]);
  }
  return c;
}

void CourseForm::countTick(std::int32_t& counter, std::int32_t length, rt::Control& self, rt::Control& next) {
  counter = counter + 1;
  if (counter >= length) {
    counter = 0;
    self.Enabled = false;
    next.Enabled = true;
  }
}

// The centre travels one step in its phase's direction: down, right, up, left. The blue
// centre starts on its down phase; the red one on its up phase, half a lap behind.
void CourseForm::CrossCentre_Timer(const Cross& cross, int phase) {
  const CentrePhase& p = kCentrePhases[static_cast<std::size_t>(phase)];
  rt::Control& centre = cross.centre;
  if (p.left != 0) centre.Left = centre.Left + p.left;
  if (p.top != 0) centre.Top = centre.Top + p.top;
  countTick(this->*cross.centreTicks, p.ticks, *cross.centreTimers[static_cast<std::size_t>(phase)],
            *cross.centreTimers[static_cast<std::size_t>((phase + 1) % 4)]);
}

// Each arm phase names the arm that stands left of, below, right of and above the centre
// as the phase begins: a quarter turn on from the phase before. Each centre timer is
// tested on its own; in play exactly one of them is enabled.
void CourseForm::CrossArms_Timer(const Cross& cross, int phase) {
  const auto arm = [&](int place) -> rt::Control& { return *cross.arms[static_cast<std::size_t>((place - phase + 4) % 4)]; };
  for (std::size_t i = 0; i < kArmSteps.size(); ++i) {
    if (cross.centreTimers[i]->Enabled) applyRow(kArmSteps[i], arm(0), arm(1), arm(2), arm(3));
  }
  countTick(this->*cross.armTicks, kQuarterTurn, *cross.armTimers[static_cast<std::size_t>(phase)],
            *cross.armTimers[static_cast<std::size_t>((phase + 1) % 4)]);
}

}  // namespace sorori
