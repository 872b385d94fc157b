#pragma once

// The whole program headless on a virtual clock, driven through the runtime the way the
// window host drives it, and read by name as the scenario dump reads it.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/program.h"
#include "frame/module1.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"

namespace sorori::test {

// A place in the client area, in twips.
struct Point {
  int x;
  int y;
};

class ProgramHarness {
 public:
  // The screen on view; null once the program has ended.
  rt::Form* form() const { return rt.ended() ? nullptr : rt.currentForm(); }
  std::string screen() const { return form() ? form()->name() : std::string("(ended)"); }
  rt::Control& ctl(std::string_view name, int index = -1) const { return form()->control(name, index); }
  std::int32_t var(std::string_view name) const { return form()->variable(name); }

  // Hands the screen on view over to `next`, as its own handler would.
  void switchTo(std::string_view next) { SwitchScreen(*rt.currentForm(), next); }

  void move(Point p) { rt.mouseMove(p.x, p.y); }
  void move(int x, int y) { move({x, y}); }
  void click(Point p) {
    move(p);
    rt.mousePress();
    rt.mouseRelease();
  }
  void click(int x, int y) { click({x, y}); }
  // Time runs on by n minimum timer periods.
  void ticks(int n = 1) { rt.runFor(std::int64_t{n} * rt::Runtime::kMinimumTimerPeriodMs); }

  HeadlessProgram program;
  rt::Runtime& rt = program.runtime();
  Module1Data& Module1 = program.module1();
};

}  // namespace sorori::test
