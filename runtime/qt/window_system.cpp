#include "runtime/qt/window_system.h"

#include <sys/socket.h>

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#if SORORI_HOST_XCB
#include <xcb/xcb.h>
#endif

namespace rt::qt {

namespace {
// The revolving crosses send some 150 kB a frame (up to 180 kB); the kernel lets a
// writer go on while the unread part of its socket is under a quarter of the buffer, and
// grants no more than its wmem_max.
constexpr int kSendBufferBytes = 1 << 20;
}  // namespace

void prepareWindowSystem() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

void tuneWindowSystemConnection() {
#if SORORI_HOST_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  const int fd = xcb_get_file_descriptor(x11->connection());
  int current = 0;
  socklen_t length = sizeof current;
  if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &current, &length) == 0 && current >= kSendBufferBytes) return;
  const int bytes = kSendBufferBytes;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);  // best effort: a smaller buffer only costs wake-ups
#endif
}

FontConfigurationWarmUp::FontConfigurationWarmUp() : reader_([] { FcInit(); }) {}

FontConfigurationWarmUp::~FontConfigurationWarmUp() { finish(); }

void FontConfigurationWarmUp::finish() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace rt::qt
