#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QTimer>

#include "runtime/host_core.h"
#include "runtime/qt/window_fit.h"
#include "runtime/runtime.h"

class QWidget;

namespace rt::qt {

class DestroyedWindowWatch;

// The window system for the forms runtime: one top-level window, reused in place for
// every screen that comes on view, drawn with paintForm; the window's mouse, resize and
// close input goes to the runtime, and a precise single-shot timer wakes the runtime when
// the host core asks (HostCore::nextWake) on a real clock.
//
// The runtime runs on logical time (rt::LogicalClock): on every wake-up, for a timer or an
// input, the host first brings the runtime up to the logical time of that moment, running
// every tick that fell due in order at its own deadline, then hands over the input, which
// runs at that time: runtime.now() while and right after an input is delivered is the
// time it ran at (a recorder of inputs writes that time; the driver replays it exactly).
// A stall over 250 ms is a pause of logical time, not a burst of ticks.
//
//   QtHost host;
//   rt::Runtime runtime(host);
//   host.attach(runtime);
//   ... load and show the first screen ...
//   return host.exec();
class QtHost : public HostCore {
 public:
  // A monotonic clock in nanoseconds from any origin: the host's real time. By default
  // the system's steady clock; a test may hand in its own.
  using Clock = std::function<std::int64_t()>;

  explicit QtHost(Clock clock = {});
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  // Drive `runtime` from now on; its clock starts here (real time 0 of now()).
  using HostCore::attach;
  void attach(Runtime& runtime);
  // Runs the Qt event loop until the program ends; returns its exit status.
  int exec();

  QWidget& window() const;
  // Real milliseconds since attach().
  std::int64_t now() const { return nowNs() / 1000000; }
  std::int64_t realNow() const override { return now(); }

  // The largest client area (logical pixels) the window takes, whatever the user or the
  // window system asks: the available area of its screen, and never less than the form
  // on view. A screen that keeps the size it is given (the how-to pages) is drawn at most
  // that large, so its memory stays within a few times the design size's.
  QSize sizeBound() const;

  // While timers run, the window presents what their ticks change at most once per frame
  // of this many milliseconds, the period every motion steps at: ticks of timers started
  // at different moments within one frame go out as one paint. What an input changes, and
  // any change at rest, goes out at once.
  static constexpr int kFrameMs = Runtime::kMinimumTimerPeriodMs;
  // Everything asked to repaint within `area` (logical pixels of the window) has been
  // painted: what the window shows there is what the runtime has.
  bool painted(const QRect& area) const;
  // A paint of what the runtime changed follows before the event loop sleeps: the frame
  // is due now, or the window, on screen, has been asked to repaint and has not yet.
  bool paintComing() const;

 private:
  class Window;
  friend class Window;
  friend struct QtHostSeam;

  // Input from the window, in logical pixels.
  void mouseMoved(int x, int y);
  void mousePressed(int x, int y);
  void mouseReleased(int x, int y);
  void mouseLeft();
  void resizedByUser(int width, int height);
  void closedByUser();
  void destroyedFromOutside();
  // The window painted `region`, for the damage or on its own (exposed, resized).
  void painted(const QRegion& region);
  // Damage is collected as rectangles and handed to the window once per frame.
  void damageWindow(const QRect& pixels);
  void requestFrame();
  void presentFrame();

  // Brings the runtime's clock up to date (firing what fell due) before an input; false
  // once the program has ended.
  bool catchUp() { return HostCore::catchUp(now()); }
  // Re-arms the wake-up timer at the next wake the core asks for.
  void schedule();
  void tick();
  // HostCore: time.
  void wakeChanged() override;
  void framesWanted(bool want) override;
  // HostCore: caption, icon and client size of the window from the form on view.
  void adopt(Form& form) override;
  void cameOnView(Form& form) override;
  void resized(Form& form) override;
  void captioned(Form& form) override;
  void damaged(const Rect& r) override;
  void closed() override;
  void fitClientArea();
  // The window commands offered for the form on view: maximise on every screen, a resize
  // only where the form takes one (the window manager's frame offers it on every screen
  // that maximises; the size rule answers it).
  void offerWindowCommands();
  // How the window shows the form (runtime/qt/window_fit.h): as large as fits when
  // maximised or full screen, else at the scale the screen allowed at start.
  void fitView();
  bool filled() const;
  void windowStateChanged();
  void toggleFullScreen();
  // The window manager's frame is known: a window that does not fit with it is shown smaller.
  void frameKnown();

  Clock clock_;
  std::int64_t originNs_ = 0;
  std::int64_t nowNs() const { return clock_() - originNs_; }
  std::unique_ptr<Window> window_;
  std::unique_ptr<DestroyedWindowWatch> destroyedWatch_;
  QTimer timer_;

  std::vector<QRect> damage_;  // changed since the last frame went out, logical pixels
  QRegion requested_;          // handed to the window, not yet painted
  QTimer frameTimer_;
  std::int64_t lastFrameNs_ = 0;  // the last frame on the ticks' grid
  bool answeringInput_ = false;    // the window is handing the runtime an input
  bool inputFrame_ = false;        // the pending frame answers an input
  std::int64_t frames_ = 0;
  QSize refusedSize_;  // the last size the user gave and the form snapped back from
  Picture windowIcon_;  // the icon the window wears
  WindowView view_;         // how the window shows the form on view
  ScaledPainting scaled_;   // the form drawn for a view that is not plain
  double startScale_ = 0;   // the scale the screen allowed at start; 0 until known

  QTimer followTimer_;  // the frames of followFrames()
};

}  // namespace rt::qt
