#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "colour.h"
#include "geometry.h"
#include "design.h"
#include "picture.h"
#include "property.h"

namespace rt {

class Form;

// One control of a form: a block (push button), a label, an image or a timer.
// Handlers read and write its properties by plain assignment; every change goes to the
// runtime, which turns it into damage for the host or a timer start or stop. The runtime
// keeps the control's handlers and, for a timer, when it ticks next.
class Control {
 public:
  Control(Form& form, const ControlDesign& design, int designIndex);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Property<int, Control> Left;
  Property<int, Control> Top;
  Property<int, Control> Width;
  Property<int, Control> Height;
  Property<bool, Control> Visible;
  Property<std::string, Control> Caption;
  Property<Colour, Control> BackColor;
  Property<Colour, Control> ForeColor;
  Property<bool, Control> Enabled;   // timers: running or stopped
  Property<int, Control> Interval;   // timers: milliseconds

  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  // "Command1(7)" for an array element, otherwise the plain name.
  std::string displayName() const;
  int designIndex() const { return designIndex_; }
  Form& form() const { return form_; }

  Rect bounds() const { return {Left, Top, Width, Height}; }
  const Font& font() const { return font_; }
  const std::string& fontFace() const { return fontFace_; }
  Alignment alignment() const { return alignment_; }
  BorderStyle border() const { return border_; }
  bool transparent() const { return transparent_; }
  const Picture& picture() const { return picture_; }
  void setPicture(Picture p);

  // Event handlers, kept by the runtime. A control without a handler still takes the
  // reports routed to it.
  void onMouseMove(std::function<void()> h);
  void onClick(std::function<void()> h);
  void onTimer(std::function<void()> h);

 private:
  template <typename, typename>
  friend class Property;
  void beforeChange(PropertyId id);
  void afterChange(PropertyId id);

  Form& form_;
  ControlKind kind_;
  std::string name_;
  int index_;
  int designIndex_;
  Font font_;
  std::string fontFace_;  // owns the face text of font_
  Alignment alignment_;
  BorderStyle border_;
  bool transparent_;
  Picture picture_;
};

}  // namespace rt
