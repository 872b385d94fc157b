/*
 * Sets up the course form before it runs: it loads the design, resolves legend names to control
 * references, registers the form's variables by name and has each part of the course bind its
 * handlers. From then on timer and mouse events drive the form, and the handlers share the
 * counters and flags registered here.
 */
#include "course/course_form.h"

#include "course/course_design.h"
#include "frame/screen_flow.h"

namespace sorori {

// Member pointers rather than addresses, so one static table serves every form object; the
// constructor applies them to its own.
const std::array<std::pair<std::string_view, std::int16_t CourseForm::*>, 14> CourseForm::kFlags = {{
    {"Pass1", &CourseForm::Pass1},   {"Pass2", &CourseForm::Pass2},   {"Pass3", &CourseForm::Pass3},
    {"Pass4", &CourseForm::Pass4},   {"Pass5", &CourseForm::Pass5},   {"Pass6", &CourseForm::Pass6},
    {"Pass7", &CourseForm::Pass7},   {"Pass8", &CourseForm::Pass8},   {"Pass9", &CourseForm::Pass9},
    {"Pass10", &CourseForm::Pass10}, {"Pass11", &CourseForm::Pass11}, {"Pass12", &CourseForm::Pass12},
    {"Pass13", &CourseForm::Pass13}, {"Pass14", &CourseForm::Pass14},
}};

// The base class takes the design first, so the controls exist when control() looks them up. Of
// each cross chain only the timer it starts with is kept as a member: the blue centre's down timer
// [0], but the red centre's up timer [2]. countTick hands over to the others.
CourseForm::CourseForm(rt::Runtime& runtime, Module1Data& module1)
    : Form(runtime, screenDesign(kCourseScreen, courseDesign())),
      Command2(controlArray(legend::kBars)),
      Command3(control(legend::kFirstPMark)),
      Command6(control(legend::kSecondPMark)),
      Command7(control(legend::kBlackBlock)),
      Command8(control(legend::kSMark)),
      Command21(control(legend::kSweeper)),
      Label8(control(legend::kTimeBox)),
      Timer1(control(legend::kClock)),
      Timer2(control(legend::kGates[0].rightward)),
      Timer3(control(legend::kGates[0].leftward)),
      Timer4(control(legend::kGates[1].rightward)),
      Timer5(control(legend::kGates[1].leftward)),
      Timer6(control(legend::kGates[2].rightward)),
      Timer7(control(legend::kGates[2].leftward)),
      Timer8(control(legend::kBlueCross.armTimers[0])),
      Timer12(control(legend::kBlueCross.centreTimers[0])),
      Timer18(control(legend::kRedCross.centreTimers[2])),
      Timer20(control(legend::kRedCross.armTimers[0])),
      Timer24(control(legend::kSweeperMotion)),
      Module1(module1) {
  // Form-level variables, in declaration order: the dump and the tools read them by name.
  declare("Counter1", Counter1);
  declare("Counter2", Counter2);
  declare("Counter3", Counter3);
  declare("Counter4", Counter4);
  for (const auto& [name, flag] : kFlags) declare(std::string(name), this->*flag);

  bindRun();
  bindCheckpoints();
  bindTriggers();
  bindGates();
  bindCrosses();
  // The E mark's moves, the TIME caption and box, and clicks on every other control are
  // taken by those controls and do nothing.
}

// The form keeps a reference to module1, so that object must outlive it.
std::unique_ptr<rt::Form> makeCourseForm(rt::Runtime& runtime, Module1Data& module1) {
  return std::make_unique<CourseForm>(runtime, module1);
}

}  // namespace sorori
