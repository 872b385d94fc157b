#pragma once

// A small form for runtime tests: every control logs its events as "Name:Event", the form
// as "form:Event", into one shared log.

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace rt::test {

using Log = std::vector<std::string>;

class TestForm : public Form {
 public:
  TestForm(Runtime& runtime, const FormDesign& formDesign, Log& log) : Form(runtime, formDesign), log_(log) {
    for (const auto& c : controls()) {
      Control* ctl = c.get();
      const std::string n = ctl->displayName();
      ctl->onMouseMove([this, n] { log_.push_back(n + ":MouseMove"); });
      ctl->onClick([this, n] { log_.push_back(n + ":Click"); });
      ctl->onTimer([this, n, ctl] {
        log_.push_back(n + ":Timer@" + std::to_string(this->runtime().now()));
        if (onTick) onTick(*ctl);
      });
    }
    onMouseMove([this] { log_.push_back("form:MouseMove"); });
    onClick([this] { log_.push_back("form:Click"); });
    onResize([this] {
      log_.push_back("form:Resize");
      if (onResizeHook) onResizeHook();
    });
  }

  std::function<void(Control&)> onTick;
  std::function<void()> onResizeHook;

 private:
  Log& log_;
};

// A host that records what the runtime asks of it.
struct RecordingHost : Host {
  std::vector<Rect> damage;
  int resized = 0;
  int ended = 0;
  std::vector<std::string> shown, unloaded;
  void formShown(Form& f) override { shown.push_back(f.name()); }
  void formUnloaded(Form& f) override { unloaded.push_back(f.name()); }
  void formResized(Form&) override { ++resized; }
  void invalidate(Form&, const Rect& r) override { damage.push_back(r); }
  void programEnded() override { ++ended; }
};

constexpr int kW = 9975, kH = 7665;

inline FormDesign formDesign(std::string_view name, std::span<const ControlDesign> controls) {
  return {name, "caption", 0x00C0FFC0, kW, kH, {}, controls};
}

// Registers `name` as a TestForm built from `controls` and logging into `log`.
inline void registerTestForm(Runtime& runtime, std::string name, std::span<const ControlDesign> controls, Log& log,
                             std::function<void(TestForm&)> setUp = {}) {
  runtime.registerForm(name, [name, controls, &log, setUp](Runtime& r) {
    auto f = std::make_unique<TestForm>(r, formDesign(name, controls), log);
    if (setUp) setUp(*f);
    return f;
  });
}

}  // namespace rt::test
