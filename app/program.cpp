/*
 * Ties each screen's name to a factory that builds its form and sets the icon, then loads and
 * shows the title screen on start. The course and clear factories hold a reference to the
 * program's one Module1Data, so both screens work on the same values.
 */
#include "program.h"

#include "app/window_icon.h"
#include "course/course_form.h"
#include "frame/screen_flow.h"
#include "screens/clear_form.h"
#include "screens/game_over_form.h"
#include "screens/how_to_form.h"
#include "screens/title_form.h"

namespace sorori {

namespace {

// Every screen wears the same icon.
rt::Runtime::Factory withIcon(std::function<std::unique_ptr<rt::Form>(rt::Runtime&)> make) {
  return [make = std::move(make)](rt::Runtime& runtime) {
    // Made when the first form is built, then shared by the forms of every program in the process.
    static const rt::Picture icon = windowIcon();
    std::unique_ptr<rt::Form> form = make(runtime);
    form->setIcon(icon);
    return form;
  };
}

}  // namespace

Program::Program(rt::Host& host) : runtime_(host) {
  Module1Data& shared = module1_;
  runtime_.registerForm(std::string(kTitleScreen), withIcon(makeTitleForm));
  runtime_.registerForm(std::string(kHowToScreen), withIcon(makeHowToForm));
  runtime_.registerForm(std::string(kCourseScreen),
                        withIcon([&shared](rt::Runtime& r) { return makeCourseForm(r, shared); }));
  runtime_.registerForm(std::string(kGameOverScreen), withIcon(makeGameOverForm));
  runtime_.registerForm(std::string(kClearScreen),
                        withIcon([&shared](rt::Runtime& r) { return makeClearForm(r, shared); }));
}

void Program::start() {
  // Reset in place, because the factories refer to this very object.
  module1_ = Module1Data{};
  rt::Form& title = runtime_.Load(kTitleScreen);
  runtime_.Show(title);
}

}  // namespace sorori
