#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control.h"
#include "geometry.h"
#include "design.h"
#include "form_link.h"
#include "picture.h"
#include "property.h"

namespace rt {

class Runtime;

// The elements of a control array, indexed from 0, sharing one handler per event.
class ControlArray {
 public:
  ControlArray() = default;
  explicit ControlArray(std::vector<Control*> elements) : elements_(std::move(elements)) {}
  Control& operator()(int index) const { return *elements_.at(static_cast<std::size_t>(index)); }
  int size() const { return static_cast<int>(elements_.size()); }
  // The handler receives the element's index; each element keeps the one call.
  template <typename F>
  void onMouseMove(const F& h) {
    for (Control* c : elements_) c->onMouseMove([h, i = c->index()] { h(i); });
  }
  template <typename F>
  void onClick(const F& h) {
    for (Control* c : elements_) c->onClick([h, i = c->index()] { h(i); });
  }

 private:
  std::vector<Control*> elements_;
};

// A form-level variable, registered by name so that tools can read it.
struct Variable {
  std::string name;
  std::variant<std::int16_t*, std::int32_t*> value;
  std::int32_t read() const;
};

// A screen: a window with controls in design order, form-level variables and handlers.
// A screen class derives from Form, builds its controls from its design table and binds
// its handlers in its constructor. The runtime creates it (Load) and destroys it (Unload),
// and keeps its handlers, its place in the load order and whether it is loaded and shown.
class Form {
 public:
  Form(Runtime& runtime, const FormDesign& design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  Runtime& runtime() const { return runtime_; }

  Property<std::string, Form> Caption;
  Property<Colour, Form> BackColor;
  Property<int, Form> Width;   // outer size, frame included
  Property<int, Form> Height;
  int clientWidth() const { return Width - kFrameWidth; }
  int clientHeight() const { return Height - kFrameHeight; }
  const Font& font() const { return font_; }
  FormBorder border() const { return border_; }
  const Picture& icon() const { return icon_; }
  void setIcon(Picture p) { icon_ = std::move(p); }

  bool loaded() const;
  bool visible() const;

  // Controls in design order.
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control& control(std::string_view name, int index = -1) const;
  Control* findControl(std::string_view name, int index = -1) const;
  ControlArray controlArray(std::string_view name) const;

  // The drawn controls (blocks, labels, images; timers are not drawn), back to front:
  // blocks lie above labels and images, and within each group the control earlier in the
  // design lies on top. Painting walks it forward, hit-testing backward.
  const std::vector<Control*>& paintOrder() const { return paintOrder_; }

  // The topmost visible control at (x, y), or null for bare background.
  Control* hitTest(int x, int y) const;

  const std::vector<Variable>& variables() const { return variables_; }
  std::int32_t variable(std::string_view name) const;

  // Form handlers, kept by the runtime.
  void onLoad(std::function<void()> h);
  void onResize(std::function<void()> h);
  void onClick(std::function<void()> h);
  void onMouseMove(std::function<void()> h);

 protected:
  void declare(std::string name, std::int16_t& v);
  void declare(std::string name, std::int32_t& v);

 private:
  template <typename, typename>
  friend class Property;
  friend class Control;
  void afterChange(PropertyId id);
  void buildPaintOrder();
  FormLink& link() const { return link_; }

  Runtime& runtime_;
  FormLink& link_;
  std::string name_;
  Font font_;
  std::string fontFace_;
  FormBorder border_;
  Picture icon_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> paintOrder_;
  std::vector<Variable> variables_;
};

}  // namespace rt
