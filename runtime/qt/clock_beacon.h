#pragma once

#include <cstdint>
#include <string>

#include <QAbstractNativeEventFilter>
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
// event loop has handled what was waiting and is about to sleep (not while a paint of what
// it changed is still to come on the way: the clock says the state after the paint). The clock lives on a window
// of its own, which the game asks no events of, so that rewriting it never wakes the game
// (the game's own window hears of every change of its properties).
//
// A game nobody drives from outside tells nothing: the clock is kept only once a reader has
// asked for it by setting the property _SORORI_CLOCK_WANTED (any value) on the game's
// window; until then the event loop sleeps without the beacon looking at anything. Asking
// once is enough for the rest of the game's life:
//
//   xprop -id WINDOW -f _SORORI_CLOCK_WANTED 32c -set _SORORI_CLOCK_WANTED 1
//
// The clock then says:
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
// A reader that plays input to the window can also ask the game to hold its logical time
// at the next input's instant, by setting the property _SORORI_CLOCK_HOLD on the game's
// window to that instant (logical ms, in decimal, as a string): time goes no further than
// that until the reader sets the next instant (once the window has taken the input) or
// deletes the property. The input then runs at its instant however late the window takes
// it, as a scenario played into the window does (HostCore::holdTimeAt); a reader that holds
// waits until NOW has reached the instant before it sends the input.
//
//   xprop -id WINDOW -f _SORORI_CLOCK_HOLD 8s -set _SORORI_CLOCK_HOLD 4120
//
// Elsewhere (Wayland, offscreen) it does nothing. It only reads the host and the runtime,
// but for holding the host's time when asked to.
class ClockBeacon : public QObject, public QAbstractNativeEventFilter {
 public:
  ClockBeacon(QtHost& host, const Runtime& runtime);
  ~ClockBeacon() override;
  ClockBeacon(const ClockBeacon&) = delete;
  ClockBeacon& operator=(const ClockBeacon&) = delete;

  // What the property says now.
  std::string text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  // A reader may have asked before the beacon heard of the window: read what the window
  // holds when it is made or shown.
  void checkAsked();
  void begin();
  void publish();
  // The reader changed _SORORI_CLOCK_HOLD: the host's time is held where it says, or let go.
  void readHold();

  QtHost& host_;
  const Runtime& runtime_;
  QWidget& window_;
  std::int64_t start_;  // CLOCK_MONOTONIC ms at the host's real time 0
  std::uint32_t atom_ = 0;
  std::uint32_t windowAtom_ = 0;   // _SORORI_CLOCK_WINDOW
  std::uint32_t wantedAtom_ = 0;   // _SORORI_CLOCK_WANTED
  std::uint32_t holdAtom_ = 0;     // _SORORI_CLOCK_HOLD
  bool holding_ = false;           // the host's time is held for the reader
  std::uint32_t clockWindow_ = 0;  // the window that carries the clock
  bool asked_ = false;
  std::string last_;
  unsigned long lastWindow_ = 0;
  int x_ = -1, y_ = -1;
  std::int64_t presses_ = 0, releases_ = 0;
};

}  // namespace rt::qt
