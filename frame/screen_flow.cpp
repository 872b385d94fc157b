/*
 * Hands over from one screen to the next and resets a form to the shared outer size.
 */
#include "screen_flow.h"

#include "runtime/runtime.h"

namespace sorori {

void SwitchScreen(rt::Form& current, std::string_view next) {
  rt::Runtime& runtime = current.runtime();
  rt::Form& nextForm = runtime.Load(next);
  runtime.Show(nextForm);
  runtime.Unload(current);
}

void applySizeRule(rt::Form& form) {
  form.Width = kOuterWidth;
  form.Height = kOuterHeight;
}

}  // namespace sorori
