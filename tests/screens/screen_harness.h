#pragma once

// The whole program on a virtual clock, driven through the runtime the way the window
// host drives it, with short-hands for the screen tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"

namespace sorori::test {

class ScreenHarness {
 public:
  ScreenHarness() { startProgram(rt); }

  // The screen on view; null once the program has ended.
  rt::Form* form() const { return rt.ended() ? nullptr : rt.currentForm(); }
  std::string screen() const { return form() ? form()->name() : std::string("(ended)"); }
  rt::Control& ctl(std::string_view name) const { return form()->control(name); }

  // Hands the screen on view over to `next`, as its own handler would.
  void switchTo(std::string_view next) { SwitchScreen(*rt.currentForm(), next); }

  void move(int x, int y) { rt.mouseMove(x, y); }
  void click(int x, int y) {
    rt.mouseMove(x, y);
    rt.mousePress();
    rt.mouseRelease();
  }
  void ticks(int n) { rt.runFor(std::int64_t{n} * rt::Runtime::kMinimumTimerPeriodMs); }

  rt::Host host;
  rt::Runtime rt{host};
};

// Points inside the boxes of the menu screens (twips of the client area).
struct Point {
  int x;
  int y;
};

}  // namespace sorori::test
