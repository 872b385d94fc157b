#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

namespace sorori {

// The endings that come to the game from outside: a signal asking it to stop (SIGINT from
// a terminal's Ctrl-C, SIGTERM, SIGHUP when the session ends), and the connection to the
// display breaking (the X server or the Wayland compositor gone).
//
// A signal handler only writes the signal's number into a pipe; the event loop reads it
// there and runs `stop` like any other event, once the loop runs (a signal that comes
// before waits in the pipe). A signal that was ignored when the program started (as
// nohup leaves SIGHUP) stays ignored.
//
// Qt's window system plugin ends the program itself when its connection breaks, and
// warns first; that warning runs `lost` on the main thread, and the program then exits at
// once with kExitDisplayLost, as it would have exited, its stack left as it is. (A thread
// of Qt's own that sees the break first waits for the main thread to do this.)
//
// One at a time in a program.
class OutsideEndings {
 public:
  // Status of the program ended by `signal`: 128 + its number, as a shell reports a
  // program a signal has ended.
  static constexpr int exitStatus(int signal) { return 128 + signal; }
  // The status when the connection to the display is lost, the same as when there is
  // none at the start.
  static constexpr int kExitDisplayLost = 1;
  // "SIGINT", "SIGTERM", "SIGHUP".
  static std::string name(int signal);

  // Catches the signals from now on.
  OutsideEndings();
  // The signals back to what they were, the pipe closed, Qt's warnings to their handler.
  ~OutsideEndings();
  OutsideEndings(const OutsideEndings&) = delete;
  OutsideEndings& operator=(const OutsideEndings&) = delete;

  // Once the application object is made: `stop` runs on the event loop for the first of
  // the signals (later ones are let be), `lost` when the display connection breaks.
  void watch(std::function<void(int signal)> stop, std::function<void()> lost);
  // The signal `stop` ran for, if any.
  std::optional<int> signal() const { return signal_; }

  // Runs `lost` and ends the program with kExitDisplayLost.
  [[noreturn]] void displayLost();

 private:
  void readSignals();

  int readEnd_ = -1;
  int writeEnd_ = -1;
  struct sigaction previous_[3] {};
  bool caught_[3] {};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(int)> stop_;
  std::function<void()> lost_;
  std::optional<int> signal_;
};

}  // namespace sorori
