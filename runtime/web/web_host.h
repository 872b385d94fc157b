#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host_core.h"
#include "runtime/runtime.h"
#include "runtime/draw/canvas.h"
#include "runtime/draw/pixel_grid.h"

namespace rt::web {

// The page draws with the runtime's one renderer and pixel rule (runtime/draw).
using draw::Canvas;
using draw::DeviceRect;
using draw::PixelGrid;

// What the page around the canvas shows of the form on view, and its end.
class Page {
 public:
  virtual ~Page() = default;
  // The screen on view is the form named `name` (the page notes it on the canvas).
  virtual void screen(const std::string& name) = 0;
  // The window caption, shown as the title bar above the canvas.
  virtual void caption(const std::string& text) = 0;
  // The window icon, shown as the page's icon.
  virtual void icon(const Picture& picture) = 0;
  // The client area is `cssWidth` x `cssHeight` CSS pixels and `device` device pixels.
  virtual void clientSize(int cssWidth, int cssHeight, const DeviceRect& device) = 0;
  // The program has ended; the canvas shows nothing more.
  virtual void ended() = 0;
  // A run of the game is on or over (Host::runChanged): the page may steer the cursor
  // otherwise while it is on (a finger as a trackpad).
  virtual void running(bool /*on*/) {}
};

// The window system for the forms runtime in a web page: one canvas, reused in place for
// every screen that comes on view. The page hands over its pointer input and wakes the
// host on its display frames and at the times nextWake() asks for, always with the page's
// monotonic clock in milliseconds.
//
// Time follows the same rules as the desktop window (rt::LogicalClock): on every wake-up,
// for a frame or an input, the runtime is first brought to the logical time of that
// moment, every tick that fell due running in order at its own deadline; a stall of more
// than 250 ms (a hidden tab, a busy machine) is taken out as a pause. The damage of
// everything that changed is gathered and drawn at the next frame, only there.
//
// The page need not wake for every deadline: a tick that falls due is run on the next
// wake-up whenever that comes, at its own logical time. So the page wakes (nextWake) for
// the ticks that may change what is drawn, and lets the ticks known to change nothing (a
// heading come to rest goes on ticking) wait for a later wake, never so long that the
// clock would take the wait for a stall.
//
//   WebHost host(canvas, page);
//   sorori::Program program(host);
//   host.attach(program.runtime(), now);
//   program.start();
//   ... host.frame(t), host.pointerMove(t, x, y), ... from the page's events ...
class WebHost : public HostCore {
 public:
  WebHost(Canvas& canvas, Page& page, double ratio = 1.0);

  // The page's clock as it stood at the last call that told it.
  std::int64_t realNow() const override { return real_; }

  // The device pixel ratio changed (a zoom, another screen): the canvas is sized again
  // and everything is drawn anew at the next frame.
  void setRatio(double ratio);
  const PixelGrid& grid() const { return grid_; }

  // A display frame at real time `real`: the clock is brought up to date, then the
  // damaged areas are drawn.
  void frame(std::int64_t real);
  // A timer's wake-up at real time `real`: the clock is brought up to date; what changed
  // waits for the next frame.
  void advance(std::int64_t real) { catchUp(real); }
  // Pointer input, in CSS pixels from the canvas's top-left corner (any point, also
  // outside the canvas while a button is held).
  void pointerMove(std::int64_t real, double x, double y);
  void pointerDown(std::int64_t real, double x, double y);
  void pointerUp(std::int64_t real, double x, double y);
  void pointerLeave(std::int64_t real);

  // The page is hidden at real time `real`: the clock is brought up to then and the game
  // holds its logical time until show(); nothing falls due in between.
  void hide(std::int64_t real);
  // The page is on view again at real time `real`: the time it was hidden is a pause.
  void show(std::int64_t real);
  bool hidden() const { return hiddenSince_.has_value(); }

  // The real time the page should wake at next (HostCore::nextWake); none while hidden.
  using HostCore::nextWake;
  // Something waits to be drawn.
  bool damaged() const { return !damage_.empty(); }
  // The areas (device pixels) waiting to be drawn.
  const std::vector<DeviceRect>& damage() const { return damage_; }
  // Draw the whole client area again at the next frame (a picture or the font arrived).
  void repaintAll();

  // A run played into the canvas in place of the page's pointer (HostCore::play).
  using ScriptedInput = HostCore::ScriptedInput;
  // The runtime's logical time at real time `real`, as the clock stands now.
  std::int64_t logical(std::int64_t real) const { return clock() ? real - clock()->realTime(0) : 0; }

 private:
  // Brings the runtime's clock up to `real`, playing what is due by then; false once
  // the program has ended (or no program is attached). A hidden page's game stands where
  // it was.
  bool catchUp(std::int64_t real);
  // HostCore: a fresh program, time that stands while hidden.
  void attached() override;
  void detached() override;
  bool timeStands() const override { return hiddenSince_.has_value(); }
  // HostCore: the page's name, caption, icon and canvas size follow the form on view.
  void adopt(Form& form) override;
  void resized(Form& form) override;
  void captioned(Form& form) override;
  void damaged(const Rect& r) override;
  void closed() override;
  void runChanged(bool on) override { page_.running(on); }
  void addDamage(DeviceRect r);
  void paint();

  Canvas& canvas_;
  Page& page_;
  PixelGrid grid_;
  std::vector<DeviceRect> damage_;
  std::optional<std::int64_t> hiddenSince_;
  std::int64_t real_ = 0;  // the page's clock, as last told
};

}  // namespace rt::web
