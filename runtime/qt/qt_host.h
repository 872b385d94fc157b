#pragma once

#include <cstdint>
#include <memory>

#include <QElapsedTimer>
#include <QRegion>
#include <QSize>
#include <QTimer>

#include "runtime/runtime.h"

class QWidget;

namespace rt::qt {

// The window system for the forms runtime: one top-level window, reused in place for
// every screen that comes on view, drawn with paintForm; the window's mouse, resize and
// close input goes to the runtime, and a precise single-shot timer wakes the runtime at
// its next timer deadline on a real clock.
//
//   QtHost host;
//   rt::Runtime runtime(host);
//   host.attach(runtime);
//   ... load and show the first screen ...
//   return host.exec();
class QtHost : public Host {
 public:
  QtHost();
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  // Drive `runtime` from now on; its clock starts here.
  void attach(Runtime& runtime);
  // Runs the Qt event loop until the program ends; returns its exit status.
  int exec();

  QWidget& window() const;
  // The form on view in the window, if any.
  Form* form() const { return form_; }
  bool ended() const { return ended_; }
  // Milliseconds since attach().
  std::int64_t now() const { return clock_.elapsed(); }

  // Window area (logical pixels) asked to repaint since the window last painted.
  const QRegion& pendingDamage() const { return damage_; }

  // Host
  void formShown(Form& form) override;
  void formUnloaded(Form& form) override;
  void formResized(Form& form) override;
  void formCaptionChanged(Form& form) override;
  void invalidate(Form& form, const Rect& r) override;
  void programEnded() override;

 private:
  class Window;
  friend class Window;

  // Input from the window, in logical pixels.
  void mouseMoved(int x, int y);
  void mousePressed(int x, int y);
  void mouseReleased(int x, int y);
  void mouseLeft();
  void cursorAt(int x, int y);
  void resizedByUser(int width, int height);
  void closedByUser();
  void painted() { damage_ = QRegion(); }

  // Brings the runtime's clock up to date (firing what fell due) before an input.
  void catchUp();
  // Re-arms the wake-up timer at the runtime's next deadline.
  void schedule();
  void tick();
  // Caption, icon and client size of the window from the form on view.
  void adoptForm(Form& form);
  void fitClientArea();

  std::unique_ptr<Window> window_;
  QTimer timer_;
  QElapsedTimer clock_;
  Runtime* runtime_ = nullptr;
  Form* form_ = nullptr;
  QRegion damage_;
  QSize refusedSize_;  // the last size the user gave and the form snapped back from
  bool ended_ = false;
};

}  // namespace rt::qt
