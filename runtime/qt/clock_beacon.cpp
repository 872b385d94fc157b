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
  static constexpr char kName[] = "_SORORI_CLOCK";
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  if (!reply) return;
  atom_ = reply->atom;
  std::free(reply);
  window_.installEventFilter(this);
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &ClockBeacon::publish);
  }
#endif
}

ClockBeacon::~ClockBeacon() { window_.removeEventFilter(this); }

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
  if (w == 0 || atom_ == 0) return;
  std::string now = text();
  if (w == lastWindow_ && now == last_) return;
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w), atom_, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(now.size()), now.data());
  xcb_flush(c);
  last_ = std::move(now);
  lastWindow_ = w;
#endif
}

}  // namespace rt::qt
