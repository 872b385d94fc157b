/*
 * Picks the status text from the runtime's state and the current form's name; a screen without a
 * case of its own is given by its name alone.
 */
#include "app/screen_status.h"

#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori {

std::string screenStatus(const Program& program) {
  const rt::Runtime& runtime = program.runtime();
  if (runtime.ended()) return {};
  const rt::Form* form = runtime.currentForm();
  if (!form) return {};
  const std::string& name = form->name();
  if (name == kHowToScreen) return name + " " + std::to_string(form->variable("Page")) + "/8";
  if (name == kCourseScreen) {
    const rt::Control* box = form->findControl(legend::kTimeBox);
    // A course form without the box reads as 0 seconds.
    return "コース " + (box ? std::string(box->Caption) : std::string("0")) + "秒";
  }
  if (name == kClearScreen) return name + " " + std::to_string(program.module1().ElapsedSeconds) + "秒";
  return name;
}

}  // namespace sorori
