#pragma once

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"

// The whole program headless with a fresh course on view, opened from the title the way the
// game does it (the title is unloaded, so only the course's timers run).
struct CourseOnView {
  sorori::HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();
  rt::Form* form = open(runtime);

  static rt::Form* open(rt::Runtime& runtime) {
    sorori::SwitchScreen(*runtime.currentForm(), sorori::kCourseScreen);
    return runtime.currentForm();
  }
};
