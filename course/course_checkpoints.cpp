// The checkpoint chain: twelve unseen zones that must be crossed in order during the
// run, and the E mark, whose click wins once the chain and the third P mark are done.
#include "course/course_form.h"
#include "frame/screen_flow.h"

namespace sorori {

// Zone k sets flag k, once flag k - 1 is set.
const std::array<CourseForm::Checkpoint, 12> CourseForm::kCheckpointChain = {{
    {legend::kCheckpoints[0], &CourseForm::Pass1, nullptr},
    {legend::kCheckpoints[1], &CourseForm::Pass2, &CourseForm::Pass1},
    {legend::kCheckpoints[2], &CourseForm::Pass3, &CourseForm::Pass2},
    {legend::kCheckpoints[3], &CourseForm::Pass4, &CourseForm::Pass3},
    {legend::kCheckpoints[4], &CourseForm::Pass5, &CourseForm::Pass4},
    {legend::kCheckpoints[5], &CourseForm::Pass6, &CourseForm::Pass5},
    {legend::kCheckpoints[6], &CourseForm::Pass7, &CourseForm::Pass6},
    {legend::kCheckpoints[7], &CourseForm::Pass8, &CourseForm::Pass7},
    {legend::kCheckpoints[8], &CourseForm::Pass9, &CourseForm::Pass8},
    {legend::kCheckpoints[9], &CourseForm::Pass10, &CourseForm::Pass9},
    {legend::kCheckpoints[10], &CourseForm::Pass11, &CourseForm::Pass10},
    {legend::kCheckpoints[11], &CourseForm::Pass12, &CourseForm::Pass11},
}};

void CourseForm::bindCheckpoints() {
  for (const Checkpoint& c : kCheckpointChain) control(c.zone).onMouseMove([this, &c] { Checkpoint_MouseMove(c); });
  control(legend::kEMark).onClick([this] { Command20_Click(); });
}

void CourseForm::Checkpoint_MouseMove(const Checkpoint& checkpoint) {
  const bool ready = checkpoint.needs == nullptr || this->*checkpoint.needs == 1;
  if (ready && Timer1.Enabled) this->*checkpoint.sets = 1;
}

// A click that does not win does nothing at all; the mark can be clicked again later.
void CourseForm::Command20_Click() {
  bool chainDone = Pass13 == 1;
  for (const Checkpoint& c : kCheckpointChain) chainDone = chainDone && this->*c.sets == 1;
  if (Timer1.Enabled && chainDone) SwitchScreen(*this, kClearScreen);
}

}  // namespace sorori
