#include "runtime/qt/destroyed_window_watch.h"

#include <QCoreApplication>
#include <QWidget>

#if SORORI_HOST_XCB
#include <xcb/xcb.h>
#endif

namespace rt::qt {

DestroyedWindowWatch::DestroyedWindowWatch(const QWidget& window, std::function<void()> destroyed)
    : window_(window), destroyed_(std::move(destroyed)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

DestroyedWindowWatch::~DestroyedWindowWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if SORORI_HOST_XCB
  if (reported_ || eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client (SendEvent): only the server's
  // own report means the window is really gone.
  if (event->response_type != XCB_DESTROY_NOTIFY) return false;
  const auto* gone = static_cast<const xcb_destroy_notify_event_t*>(message);
  // Only the native window the widget has now: one Qt replaced itself is no news.
  const WId current = window_.internalWinId();
  if (current == 0 || gone->window != static_cast<xcb_window_t>(current)) return false;
  reported_ = true;
  destroyed_();
#else
  (void)eventType;
  (void)message;
#endif
  return false;
}

}  // namespace rt::qt
