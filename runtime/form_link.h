#pragma once

#include <cstddef>
#include <functional>

#include "badge.h"
#include "geometry.h"

namespace rt {

class Control;
class Form;
class Runtime;

// The events a form and its controls bind handlers to.
enum class Handler { Load, Resize, Click, MouseMove, Timer };

// What a form and its controls tell the runtime that made them: their handlers, their
// changes, their coming and going. Only forms and controls reach it (see linkOf); a
// handler, which holds the Runtime, cannot.
class FormLink {
 public:
  // A form is being built (before its controls) with `controls` controls / is gone.
  virtual void formCreated(Form& form, std::size_t controls) = 0;
  virtual void formDestroyed(const Form& form) = 0;
  virtual void setHandler(const Form& form, Handler which, std::function<void()> handler) = 0;
  virtual void setHandler(const Control& control, Handler which, std::function<void()> handler) = 0;
  virtual bool isLoaded(const Form& form) const = 0;
  virtual bool isVisible(const Form& form) const = 0;
  virtual void timerEnabledChanged(Control& timer) = 0;
  // The place or visibility of a drawn control is about to change, or has changed: what
  // the cursor rests on may change with it.
  virtual void controlPlaceChanging(const Control& control) = 0;
  // A control's look or place, or the form's background, changed: the host repaints `r`
  // (twips) if the form is on view.
  virtual void formDamaged(Form& form, const Rect& r) = 0;
  virtual void formSizeChanged(Form& form) = 0;
  virtual void formCaptionChanged(Form& form) = 0;

 protected:
  ~FormLink() = default;
};

// The link of `runtime`, for a form it builds.
FormLink& linkOf(Runtime& runtime, Badge<Form>);

}  // namespace rt
