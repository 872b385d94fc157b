#include "runtime/qt/clock_beacon.h"

#include <time.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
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
  // The native interface is null when Qt runs on a platform other than X11, which is how the
  // beacon stays idle there.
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

ClockBeacon::ClockBeacon(QtHost& host, const Runtime& runtime)
    : host_(host), runtime_(runtime), window_(host.window()), start_(monotonicMs() - host.now()) {
  // Presses and releases are counted from the start, asked or not: a reader that comes
  // late still learns how many the window has taken.
  window_.installEventFilter(this);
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
  static constexpr char kWantedName[] = "_SORORI_CLOCK_WANTED";
  static constexpr char kHoldName[] = "_SORORI_CLOCK_HOLD";
  atom_ = intern(kName, sizeof kName - 1);
  windowAtom_ = intern(kWindowName, sizeof kWindowName - 1);
  wantedAtom_ = intern(kWantedName, sizeof kWantedName - 1);
  holdAtom_ = intern(kHoldName, sizeof kHoldName - 1);
  if (atom_ == 0 || windowAtom_ == 0 || wantedAtom_ == 0 || holdAtom_ == 0) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  checkAsked();
#endif
}

ClockBeacon::~ClockBeacon() {
  // The window is used here, so it must outlive the beacon.
  window_.removeEventFilter(this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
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
  const bool drawn = static_cast<const QtHost&>(host_).painted(window_.rect());
  char buf[160];
  std::snprintf(buf, sizeof buf, "1 %lld %lld %lld %d %d %lld %lld %d", static_cast<long long>(zero),
                static_cast<long long>(runtime_.now()), static_cast<long long>(next ? *next : -1), x_, y_,
                static_cast<long long>(presses_), static_cast<long long>(releases_), drawn ? 1 : 0);
  return buf;
}

bool ClockBeacon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::WinIdChange:
      case QEvent::Show:
        // A request sits on the native window, so a new one has to be read again. Once asked,
        // publish notices a changed window id by itself.
        if (!asked_) checkAsked();
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<const QMouseEvent*>(event);
        // Rounding down keeps a point just outside the edge outside: -0.5 becomes -1, where a
        // plain cast would give 0.
        x_ = static_cast<int>(std::floor(m->position().x()));
        y_ = static_cast<int>(std::floor(m->position().y()));
        // For a move button() is NoButton, so moves update the position alone.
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

bool ClockBeacon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if SORORI_HOST_XCB
  if (eventType != "xcb_generic_event_t") return false;
  const auto* e = static_cast<const xcb_generic_event_t*>(message);
  if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
  if (p->window != window_.internalWinId()) return false;
  if (!asked_ && p->atom == wantedAtom_ && p->state == XCB_PROPERTY_NEW_VALUE) begin();
  // The hold moves once the events handled before it have reached the window: the input
  // the reader sent before it runs at the instant held for it.
  if (asked_ && p->atom == holdAtom_) QMetaObject::invokeMethod(this, [this] { readHold(); }, Qt::QueuedConnection);
#else
  (void)eventType;
  (void)message;
#endif
  return false;  // the window system's own handling goes on as ever
}

void ClockBeacon::checkAsked() {
#if SORORI_HOST_XCB
  // Unlike winId(), internalWinId() does not force a native window into being; 0 means there is
  // none yet.
  const unsigned long w = window_.internalWinId();
  xcb_connection_t* c = x11Connection();
  if (w == 0 || !c) return;
  // A length of 0 fetches no data: the reply's type alone tells whether the property exists.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(w), wantedAtom_, XCB_ATOM_ANY, 0, 0), nullptr);
  const bool set = reply && reply->type != XCB_ATOM_NONE;
  std::free(reply);
  if (set) begin();
#endif
}

void ClockBeacon::begin() {
#if SORORI_HOST_XCB
  if (asked_) return;
  xcb_connection_t* c = x11Connection();
  const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (screen.rem == 0) return;
  asked_ = true;
  clockWindow_ = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, clockWindow_, screen.data->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ClockBeacon::publish);
  }
  // Said now, not at the next sleep: the loop may be about to sleep until a timer.
  publish();
#endif
}

void ClockBeacon::readHold() {
#if SORORI_HOST_XCB
  const unsigned long w = window_.internalWinId();
  xcb_connection_t* c = x11Connection();
  if (w == 0 || !c) return;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(w), holdAtom_, XCB_ATOM_STRING, 0, 8), nullptr);
  std::optional<std::int64_t> at;
  if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8) {
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    // Only whole non-negative milliseconds name an instant; anything else lets time go.
    std::int64_t t = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), t);
    if (fault == std::errc() && end == text.data() + text.size() && !text.empty() && t >= 0) at = t;
  }
  std::free(reply);
  if (at) {
    holding_ = true;
    host_.holdTimeAt(*at);
  } else if (holding_) {
    holding_ = false;
    host_.releaseTime();
  }
#endif
}

void ClockBeacon::publish() {
#if SORORI_HOST_XCB
  const unsigned long w = window_.internalWinId();
  if (w == 0 || clockWindow_ == 0) return;
  // The loop goes round again for the paint first: what it would say now (the tick run,
  // not yet drawn) is said only by the state after the paint.
  if (host_.paintComing()) return;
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
