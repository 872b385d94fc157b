#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>

class QWidget;

namespace rt::qt {

// Tells when the window system destroys a window behind Qt's back: a window manager that
// crashes or a kill-client tool may destroy it outright (XDestroyWindow) instead of
// asking it to close. Qt does not notice; the window is simply gone. On X11 the server
// reports it (DestroyNotify), and `destroyed` runs once for `window`. Elsewhere, or where
// the build has no X11 protocol headers, it never runs.
class DestroyedWindowWatch : public QAbstractNativeEventFilter {
 public:
  DestroyedWindowWatch(const QWidget& window, std::function<void()> destroyed);
  ~DestroyedWindowWatch() override;
  DestroyedWindowWatch(const DestroyedWindowWatch&) = delete;
  DestroyedWindowWatch& operator=(const DestroyedWindowWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  const QWidget& window_;
  std::function<void()> destroyed_;
  bool reported_ = false;
};

}  // namespace rt::qt
