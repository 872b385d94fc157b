/*
 * Builds a form from its design table and answers questions about it: which control has a name,
 * which lies at a point, what a variable holds. The form owns its controls, and the paint order
 * holds plain pointers to them, so both must stay in step. Handlers and the loaded and shown
 * states live behind the link, to which the form also reports its property changes.
 */
#include "form.h"

#include <stdexcept>


namespace rt {

std::int32_t Variable::read() const {
  // Reads the variable's present value through the stored pointer; a 16-bit value is widened with
  // its sign.
  return std::visit([](auto* p) { return static_cast<std::int32_t>(*p); }, value);
}

Form::Form(Runtime& runtime, const FormDesign& design)
    : Caption(*this, PropertyId::Caption, std::string(design.caption)),
      BackColor(*this, PropertyId::BackColor, design.backColor),
      Width(*this, PropertyId::Width, design.width),
      Height(*this, PropertyId::Height, design.height),
      runtime_(runtime),
      link_(linkOf(runtime, {})),
      name_(design.name),
      font_(design.font),
      fontFace_(design.font.face),
      border_(design.border) {
  font_.face = fontFace_;
  link_.formCreated(*this, design.controls.size());
  controls_.reserve(design.controls.size());
  for (const ControlDesign& cs : design.controls) {
    // The number passed is the control's place in the design, so controls_[i] always matches
    // design.controls[i], which the timer loop below relies on.
    controls_.push_back(std::make_unique<Control>(*this, cs, static_cast<int>(controls_.size())));
  }
  buildPaintOrder();
  // Timers enabled at design start counting as the form is created.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (design.controls[i].kind == ControlKind::Timer && design.controls[i].enabled) controls_[i]->Enabled = true;
  }
}

// Members are destroyed after this body, so the controls still exist while the link is told.
Form::~Form() { link_.formDestroyed(*this); }

bool Form::loaded() const { return link_.isLoaded(*this); }
bool Form::visible() const { return link_.isVisible(*this); }

void Form::onLoad(std::function<void()> h) { link_.setHandler(*this, Handler::Load, std::move(h)); }
void Form::onResize(std::function<void()> h) { link_.setHandler(*this, Handler::Resize, std::move(h)); }
void Form::onClick(std::function<void()> h) { link_.setHandler(*this, Handler::Click, std::move(h)); }
void Form::onMouseMove(std::function<void()> h) {
  link_.setHandler(*this, Handler::MouseMove, std::move(h));
}

Control* Form::findControl(std::string_view name, int index) const {
  for (const auto& c : controls_) {
    // Name and index must both match, and the first match in design order wins.
    if (c->name() == name && c->index() == index) return c.get();
  }
  return nullptr;
}

Control& Form::control(std::string_view name, int index) const {
  if (Control* c = findControl(name, index)) return *c;
  throw std::logic_error("form " + name_ + " has no control " + std::string(name) +
                         (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
}

ControlArray Form::controlArray(std::string_view name) const {
  std::vector<Control*> elements;
  for (int i = 0;; ++i) {
    Control* c = findControl(name, i);
    // The array ends at the first missing index: elements 0, 1 and 3 give an array of two, and
    // without an element 0 the call throws.
    if (!c) break;
    elements.push_back(c);
  }
  if (elements.empty()) throw std::logic_error("form " + name_ + " has no control array " + std::string(name));
  return ControlArray(std::move(elements));
}

void Form::buildPaintOrder() {
  const auto layer = [this](auto inLayer) {
    // Walking the design backwards puts earlier controls later in the list, hence on top. A design
    // of label A, block B, label C, block D gives C, A, D, B.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
      if (inLayer((*it)->kind())) paintOrder_.push_back(it->get());
    }
  };
  layer([](ControlKind k) { return k == ControlKind::Label || k == ControlKind::Image; });
  layer([](ControlKind k) { return k == ControlKind::Block; });
}

Control* Form::hitTest(int x, int y) const {
  // Starts from the control painted last, so the first hit is the topmost one.
  for (auto it = paintOrder_.rbegin(); it != paintOrder_.rend(); ++it) {
    if ((*it)->Visible && (*it)->bounds().contains(x, y)) return *it;
  }
  return nullptr;
}

std::int32_t Form::variable(std::string_view name) const {
  for (const Variable& v : variables_) {
    if (v.name == name) return v.read();
  }
  throw std::logic_error("form " + name_ + " has no variable " + std::string(name));
}

void Form::declare(std::string name, std::int16_t& v) {
  // Whatever v held is overwritten with zero. Only its address is kept, so v must stay in place
  // for as long as the list is read.
  v = 0;
  variables_.push_back({std::move(name), &v});
}

void Form::declare(std::string name, std::int32_t& v) {
  v = 0;
  variables_.push_back({std::move(name), &v});
}

void Form::afterChange(PropertyId id) {
  switch (id) {
    case PropertyId::Width:
    case PropertyId::Height:
      link_.formSizeChanged(*this);
      break;
    case PropertyId::Caption:
      link_.formCaptionChanged(*this);
      break;
    case PropertyId::BackColor:
      // Width and Height are the outer size, so this rectangle takes in the whole client area and
      // somewhat more.
      link_.formDamaged(*this, {0, 0, Width, Height});
      break;
    default:
      break;
  }
}

}  // namespace rt
