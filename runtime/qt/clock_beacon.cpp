#include "runtime/qt/clock_beacon.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "runtime/qt/qt_host.h"
#include "runtime/runtime.h"

#if SORORI_HOST_XCB
#include <xcb/xcb.h>
#endif

namespace rt::qt {

namespace {

#if SORORI_HOST_XCB
xcb_connection_t* x11Connection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}
#endif

std::int64_t monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

ClockBeacon::ClockBeacon(const QtHost& host, const Runtime& runtime)
    : host_(host), runtime_(runtime), window_(host.window()), start_(monotonicMs() - host.now()) {
#if SORORI_HOST_XCB
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  const auto intern = [c](const char* name, std::size_t length) -> std::uint32_t {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(length), name), nullptr);
    if (!reply) return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
  };
  static constexpr char kName[] = "_SORORI_CLOCK";
  static constexpr char kWindowName[] = "_SORORI_CLOCK_WINDOW";
  atom_ = intern(kName, sizeof kName - 1);
  windowAtom_ = intern(kWindowName, sizeof kWindowName - 1);
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
  if (atom_ == 0 || windowAtom_ == 0 || screen.rem == 0) return;
  clockWindow_ = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, clockWindow_, screen.data->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  window_.installEventFilter(this);
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &ClockBeacon::publish);
  }
#endif
}

ClockBeacon::~ClockBeacon() {
  window_.removeEventFilter(this);
#if SORORI_HOST_XCB
  if (xcb_connection_t* c = x11Connection(); c && clockWindow_ != 0) {
    xcb_destroy_window(c, clockWindow_);
    xcb_flush(c);
  }
#endif
}

std::string ClockBeacon::text() const {
  // Logical time is the host's real time less the pauses: logical 0 falls at the host's
  // start plus them.
  const std::int64_t zero = start_ + host_.paused();
  const std::optional<std::int64_t> next = runtime_.nextDeadline();
  // Damage beyond the window's edge (a control partly off the form) is never painted.
  const bool drawn = host_.painted(window_.rect());
  char buf[160];
  std::snprintf(buf, sizeof buf, "1 %lld %lld %lld %d %d %lld %lld %d", static_cast<long long>(zero),
                static_cast<long long>(runtime_.now()), static_cast<long long>(next ? *next : -1), x_, y_,
                static_cast<long long>(presses_), static_cast<long long>(releases_), drawn ? 1 : 0);
  return buf;
}

bool ClockBeacon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<const QMouseEvent*>(event);
        x_ = static_cast<int>(std::floor(m->position().x()));
        y_ = static_cast<int>(std::floor(m->position().y()));
        if (m->button() == Qt::LeftButton) {
          // The second press of a quick double click comes as a double click: still a press.
          if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) ++presses_;
          if (event->type() == QEvent::MouseButtonRelease) ++releases_;
        }
        break;
      }
      default: break;
    }
  }
  return false;
}

void ClockBeacon::publish() {
#if SORORI_HOST_XCB
  const unsigned long w = window_.internalWinId();
  if (w == 0 || clockWindow_ == 0) return;
  std::string now = text();
  if (w == lastWindow_ && now == last_) return;
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  if (w != lastWindow_) {
    // Said on the game's window once (again if the window is made anew): where the clock is.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w), windowAtom_, XCB_ATOM_WINDOW, 32, 1,
                        &clockWindow_);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, clockWindow_, atom_, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(now.size()), now.data());
  xcb_flush(c);
  last_ = std::move(now);
  lastWindow_ = w;
#endif
}

}  // namespace rt::qt
