// The checkpoint chain: twelve unseen zones that must be crossed in order during the
// run, and the E mark, whose click wins once the chain and the third P mark are done.
#include "frame/screen_flow.h"
#include "course/course_form.h"

namespace sorori {

void CourseForm::Label4_MouseMove() {
  if (Timer1.Enabled) Pass1 = 1;
}

void CourseForm::Label5_MouseMove() {
  if (Pass1 == 1 && Timer1.Enabled) Pass2 = 1;
}

void CourseForm::Label6_MouseMove() {
  if (Pass2 == 1 && Timer1.Enabled) Pass3 = 1;
}

void CourseForm::Label2_MouseMove() {
  if (Pass3 == 1 && Timer1.Enabled) Pass4 = 1;
}

void CourseForm::Label9_MouseMove() {
  if (Pass4 == 1 && Timer1.Enabled) Pass5 = 1;
}

void CourseForm::Label10_MouseMove() {
  if (Pass5 == 1 && Timer1.Enabled) Pass6 = 1;
}

void CourseForm::Label11_MouseMove() {
  if (Pass6 == 1 && Timer1.Enabled) Pass7 = 1;
}

void CourseForm::Label12_MouseMove() {
  if (Pass7 == 1 && Timer1.Enabled) Pass8 = 1;
}

void CourseForm::Label13_MouseMove() {
  if (Pass8 == 1 && Timer1.Enabled) Pass9 = 1;
}

void CourseForm::Label14_MouseMove() {
  if (Pass9 == 1 && Timer1.Enabled) Pass10 = 1;
}

void CourseForm::Label15_MouseMove() {
  if (Pass10 == 1 && Timer1.Enabled) Pass11 = 1;
}

void CourseForm::Label16_MouseMove() {
  if (Pass11 == 1 && Timer1.Enabled) Pass12 = 1;
}

// A click that does not win does nothing at all; the mark can be clicked again later.
void CourseForm::Command20_Click() {
  const bool chainDone = Pass1 == 1 && Pass2 == 1 && Pass3 == 1 && Pass4 == 1 && Pass5 == 1 && Pass6 == 1 &&
                         Pass7 == 1 && Pass8 == 1 && Pass9 == 1 && Pass10 == 1 && Pass11 == 1 && Pass12 == 1 &&
                         Pass13 == 1;
  if (Timer1.Enabled && chainDone) SwitchScreen(*this, kClearScreen);
}

}  // namespace sorori
