#include "control.h"

#include "form.h"
#include "runtime.h"

namespace rt {

Control::Control(Form& form, const ControlDesign& design, int designIndex)
    : Left(*this, PropertyId::Left, design.left),
      Top(*this, PropertyId::Top, design.top),
      Width(*this, PropertyId::Width, design.width),
      Height(*this, PropertyId::Height, design.height),
      Visible(*this, PropertyId::Visible, design.visible),
      Caption(*this, PropertyId::Caption, std::string(design.caption)),
      BackColor(*this, PropertyId::BackColor, design.backColor),
      ForeColor(*this, PropertyId::ForeColor, design.foreColor),
      Enabled(*this, PropertyId::Enabled, false),
      Interval(*this, PropertyId::Interval, design.interval),
      form_(form),
      kind_(design.kind),
      name_(design.name),
      index_(design.index),
      designIndex_(designIndex),
      font_(design.font),
      fontFace_(design.font.face),
      alignment_(design.alignment),
      border_(design.border),
      transparent_(design.transparent) {
  font_.face = fontFace_;
  if (!design.picture.empty()) picture_.resource = std::string(design.picture);
}

std::string Control::displayName() const {
  if (index_ < 0) return name_;
  return name_ + "(" + std::to_string(index_) + ")";
}

void Control::onMouseMove(std::function<void()> h) {
  form_.runtime().setHandler(*this, Runtime::Handler::MouseMove, std::move(h));
}
void Control::onClick(std::function<void()> h) { form_.runtime().setHandler(*this, Runtime::Handler::Click, std::move(h)); }
void Control::onTimer(std::function<void()> h) { form_.runtime().setHandler(*this, Runtime::Handler::Timer, std::move(h)); }

void Control::setPicture(Picture p) {
  picture_ = std::move(p);
  if (Visible) form_.runtime().formDamaged(form_, bounds());
}

void Control::beforeChange(PropertyId id) {
  switch (id) {
    case PropertyId::Left:
    case PropertyId::Top:
    case PropertyId::Width:
    case PropertyId::Height:
    case PropertyId::Visible:
      if (kind_ == ControlKind::Timer) break;
      form_.runtime().controlPlaceChanging(*this);
      // The place it leaves.
      if (Visible) form_.runtime().formDamaged(form_, bounds());
      break;
    default:
      break;
  }
}

void Control::afterChange(PropertyId id) {
  switch (id) {
    case PropertyId::Enabled:
    case PropertyId::Interval:
      if (kind_ == ControlKind::Timer) form_.runtime().timerEnabledChanged(*this);
      break;
    case PropertyId::Left:
    case PropertyId::Top:
    case PropertyId::Width:
    case PropertyId::Height:
    case PropertyId::Visible:
      if (kind_ == ControlKind::Timer) break;
      form_.runtime().controlPlaceChanging(*this);
      if (Visible) form_.runtime().formDamaged(form_, bounds());
      break;
    default:
      if (kind_ != ControlKind::Timer && Visible) form_.runtime().formDamaged(form_, bounds());
      break;
  }
}

}  // namespace rt
