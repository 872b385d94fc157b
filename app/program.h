#pragma once

#include "frame/module1.h"
#include "runtime/runtime.h"

namespace sorori {

// One program: the runtime on a host with the five screens registered, and the program's
// own Module1, handed to the screens that read or write it. Nothing is loaded until
// start(). Programs are independent of each other, also within one process.
class Program {
 public:
  explicit Program(rt::Host& host);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Program start: ElapsedSeconds is 0, and the title screen is loaded and shown.
  void start();

  rt::Runtime& runtime() { return runtime_; }
  const rt::Runtime& runtime() const { return runtime_; }
  Module1Data& module1() { return module1_; }
  const Module1Data& module1() const { return module1_; }

 private:
  Module1Data module1_;  // before the runtime: the forms it owns refer to it to the end
  rt::Runtime runtime_;
};

namespace detail {
// Holds the host of a windowless program; a base so that it is built before the program.
struct NoWindow {
  rt::Host host;  // draws nothing
};
}  // namespace detail

// The whole program without a window, started on the title screen. Time moves only when
// the caller runs the runtime's clock; input goes straight to the runtime. Every tool,
// test harness and benchmark that plays the game headless starts from this.
class HeadlessProgram : private detail::NoWindow, public Program {
 public:
  HeadlessProgram() : Program(host) { start(); }
};

}  // namespace sorori
