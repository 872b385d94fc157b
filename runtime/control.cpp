#include "control.h"

#include <algorithm>

#include "form.h"
#include "runtime.h"

namespace rt {

Control::Control(Form& form, const ControlSpec& spec, int layoutIndex)
    : Left(*this, PropertyId::Left, spec.left),
      Top(*this, PropertyId::Top, spec.top),
      Width(*this, PropertyId::Width, spec.width),
      Height(*this, PropertyId::Height, spec.height),
      Visible(*this, PropertyId::Visible, spec.visible),
      Caption(*this, PropertyId::Caption, std::string(spec.caption)),
      BackColor(*this, PropertyId::BackColor, spec.backColor),
      ForeColor(*this, PropertyId::ForeColor, spec.foreColor),
      Enabled(*this, PropertyId::Enabled, false),
      Interval(*this, PropertyId::Interval, spec.interval),
      form_(form),
      kind_(spec.kind),
      name_(spec.name),
      index_(spec.index),
      layoutIndex_(layoutIndex),
      font_(spec.font),
      fontFace_(spec.font.face),
      alignment_(spec.alignment),
      border_(spec.border),
      transparent_(spec.transparent) {
  font_.face = fontFace_;
  if (!spec.picture.empty()) picture_.resource = std::string(spec.picture);
}

std::string Control::displayName() const {
  if (index_ < 0) return name_;
  return name_ + "(" + std::to_string(index_) + ")";
}

int Control::period() const { return std::max<int>(Interval, Runtime::kMinimumTimerPeriodMs); }

void Control::setPicture(Picture p) {
  picture_ = std::move(p);
  if (Visible) form_.damage(bounds());
}

void Control::beforeChange(PropertyId id) {
  switch (id) {
    case PropertyId::Left:
    case PropertyId::Top:
    case PropertyId::Width:
    case PropertyId::Height:
    case PropertyId::Visible:
      // The place it leaves.
      if (kind_ != ControlKind::Timer && Visible) form_.damage(bounds());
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
    default:
      if (kind_ != ControlKind::Timer && Visible) form_.damage(bounds());
      break;
  }
}

}  // namespace rt
