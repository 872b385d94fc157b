/*
 * Builds a control from its design row and passes its handlers and property changes on to the
 * runtime through the form's link. Each change is sorted by control kind and property into timing,
 * place, look or nothing. The hook before a change deals with the old place and the one after it
 * with the new state, so both must surround every write.
 */
#include "control.h"

#include "form.h"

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
  // The copied font still views the design's text; pointing it at the control's own string ties
  // the face to the control's lifetime.
  font_.face = fontFace_;
  if (!design.picture.empty()) picture_.resource = std::string(design.picture);
}

std::string Control::displayName() const {
  // Index 0 is a real array element; only a negative index means a single control.
  if (index_ < 0) return name_;
  return name_ + "(" + std::to_string(index_) + ")";
}

void Control::onMouseMove(std::function<void()> h) { form_.link().setHandler(*this, Handler::MouseMove, std::move(h)); }
void Control::onClick(std::function<void()> h) { form_.link().setHandler(*this, Handler::Click, std::move(h)); }
void Control::onTimer(std::function<void()> h) { form_.link().setHandler(*this, Handler::Timer, std::move(h)); }

namespace {

// What a change of a property means. A timer is not drawn: only its running counts. A
// drawn control's place and visibility decide what lies under the cursor and the area
// it covers; everything else is its look.
enum class Effect { None, Timing, Place, Look };

Effect effectOf(ControlKind kind, PropertyId id) {
  const bool timer = kind == ControlKind::Timer;
  switch (id) {
    case PropertyId::Enabled:
    case PropertyId::Interval:
      return timer ? Effect::Timing : Effect::None;
    case PropertyId::Left:
    case PropertyId::Top:
    case PropertyId::Width:
    case PropertyId::Height:
    case PropertyId::Visible:
      return timer ? Effect::None : Effect::Place;
    default:
      return timer ? Effect::None : Effect::Look;
  }
}

}  // namespace

void Control::setPicture(Picture p) {
  picture_ = std::move(p);
  if (Visible) form_.link().formDamaged(form_, bounds());
}

void Control::beforeChange(PropertyId id) {
  if (effectOf(kind_, id) != Effect::Place) return;
  // Must run while the old values still stand. Moving Left from 100 to 200 damages the area at 100
  // here and the area at 200 in afterChange(); hiding a control damages only here, showing it only
  // there.
  form_.link().controlPlaceChanging(*this);
  // The place it leaves.
  if (Visible) form_.link().formDamaged(form_, bounds());
}

void Control::afterChange(PropertyId id) {
  switch (effectOf(kind_, id)) {
    case Effect::Timing:
      form_.link().timerEnabledChanged(*this);
      break;
    case Effect::Place:
      form_.link().controlPlaceChanging(*this);
      // A new place also needs repainting, so it shares the damage step with a changed look.
      [[fallthrough]];
    case Effect::Look:
      if (Visible) form_.link().formDamaged(form_, bounds());
      break;
    case Effect::None:
      break;
  }
}

}  // namespace rt
