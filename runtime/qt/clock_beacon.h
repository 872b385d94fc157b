#pragma once

#include <cstdint>
#include <string>

#include <QObject>

class QWidget;

namespace rt {
class Runtime;
}

namespace rt::qt {

class QtHost;

// Tells a program that drives the window from outside (a test's pointer replayer) where
// the game's logical time stands, so that it can send each input at the game's own instant
// rather than on a clock of its own. On X11 the game's window names, in its property
// _SORORI_CLOCK_WINDOW (a window id), an unmapped window of the game's own that carries a
// string property _SORORI_CLOCK, rewritten whenever what it says changes, each time the
// event loop has handled what was waiting and is about to sleep. The clock lives on a window
// of its own, which the game asks no events of, so that rewriting it never wakes the game
// (the game's own window hears of every change of its properties):
//
//   "1 ZERO NOW NEXT X Y PRESSES RELEASES DRAWN"
//
//   ZERO      CLOCK_MONOTONIC milliseconds at which logical time 0 falls as the clock
//             stands now; it grows by every pause the game takes after a stall
//   NOW       the runtime's logical time (ms) after what it last handled
//   NEXT      the runtime's next timer deadline (logical ms), -1 if no timer runs
//   X Y       the pointer as the window last saw it (pixels of the client area)
//   PRESSES RELEASES  left button presses and releases the window has handled
//   DRAWN     1 once everything the runtime changed is drawn and on its way to the server
//
// Elsewhere (Wayland, offscreen) it does nothing. It only reads the host and the runtime.
class ClockBeacon : public QObject {
 public:
  ClockBeacon(const QtHost& host, const Runtime& runtime);
  ~ClockBeacon() override;
  ClockBeacon(const ClockBeacon&) = delete;
  ClockBeacon& operator=(const ClockBeacon&) = delete;

  // What the property says now.
  std::string text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void publish();

  const QtHost& host_;
  const Runtime& runtime_;
  QWidget& window_;
  std::int64_t start_;  // CLOCK_MONOTONIC ms at the host's real time 0
  std::uint32_t atom_ = 0;
  std::uint32_t windowAtom_ = 0;   // _SORORI_CLOCK_WINDOW
  std::uint32_t clockWindow_ = 0;  // the window that carries the clock
  std::string last_;
  unsigned long lastWindow_ = 0;
  int x_ = -1, y_ = -1;
  std::int64_t presses_ = 0, releases_ = 0;
};

}  // namespace rt::qt
