// The gates slide back and forth along the bottom lane, each on two timers (one per
// direction; which one is enabled is the gate's direction). The sweeper crosses the
// course from right to left.
#include "course/course_form.h"

namespace sorori {

namespace {

constexpr int kRightLimit = 9360;
constexpr int kLeftLimit = 3600;
// Twips per tick of the red, blue and yellow gates.
constexpr std::array<int, 3> kGateSteps = {20, 22, 20};
constexpr int kSweeperStep = 400;

}  // namespace

void CourseForm::bindGates() {
  for (std::size_t g = 0; g < legend::kGates.size(); ++g) {
    const legend::Gate& names = legend::kGates[g];
    const Gate gate{control(names.block), control(names.rightward), control(names.leftward), kGateSteps[g]};
    gate.rightward.onTimer([this, gate] { GateRightward_Timer(gate); });
    gate.leftward.onTimer([this, gate] { GateLeftward_Timer(gate); });
  }
  Timer24.onTimer([this] { Timer24_Timer(); });
}

// Each gate turns in the tick that carries it past a limit; its partner's first tick
// brings it back.

void CourseForm::GateRightward_Timer(const Gate& gate) {
  if (gate.block.Left <= kRightLimit) gate.block.Left = gate.block.Left + gate.step;
  if (gate.block.Left > kRightLimit) {
    gate.rightward.Enabled = false;
    gate.leftward.Enabled = true;
  }
}

void CourseForm::GateLeftward_Timer(const Gate& gate) {
  if (gate.block.Left >= kLeftLimit) gate.block.Left = gate.block.Left - gate.step;
  if (gate.block.Left < kLeftLimit) {
    gate.leftward.Enabled = false;
    gate.rightward.Enabled = true;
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
