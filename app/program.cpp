#include "program.h"

#include "frame/module1.h"
#include "frame/screen_flow.h"
#include "app/window_icon.h"
#include "course/course_form.h"
#include "screens/clear_form.h"
#include "screens/game_over_form.h"
#include "screens/how_to_form.h"
#include "screens/title_form.h"

namespace sorori {

namespace {

// Every screen wears the same icon.
rt::Runtime::Factory withIcon(std::unique_ptr<rt::Form> (*make)(rt::Runtime&)) {
  return [make](rt::Runtime& runtime) {
    static const rt::Picture icon = windowIcon();
    std::unique_ptr<rt::Form> form = make(runtime);
    form->setIcon(icon);
    return form;
  };
}

}  // namespace

void registerScreens(rt::Runtime& runtime) {
  runtime.registerForm(std::string(kTitleScreen), withIcon(makeTitleForm));
  runtime.registerForm(std::string(kHowToScreen), withIcon(makeHowToForm));
  runtime.registerForm(std::string(kCourseScreen), withIcon(makeCourseForm));
  runtime.registerForm(std::string(kGameOverScreen), withIcon(makeGameOverForm));
  runtime.registerForm(std::string(kClearScreen), withIcon(makeClearForm));
}

void startProgram(rt::Runtime& runtime) {
  Module1 = Module1Data{};
  registerScreens(runtime);
  rt::Form& title = runtime.Load(kTitleScreen);
  runtime.Show(title);
}

}  // namespace sorori
