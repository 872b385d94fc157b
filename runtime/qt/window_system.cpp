/*
 * Chooses, before Qt connects to X11, whether window pixels bypass shared memory, and enlarges the
 * connection's send buffer once the application exists.
 */
#include "runtime/qt/window_system.h"

#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>

#if SORORI_HOST_XCB
#include <xcb/xcb.h>
#endif

namespace rt::qt {

// The kernel doubles the size asked for, so a limit of 524288 is the smallest that reaches
// 1048576. An unknown limit of -1 gives -2 and fails.
bool pixelsOverConnection(long maxSendBufferBytes) { return 2 * maxSendBufferBytes >= kSendBufferBytes; }

void prepareWindowSystem() {
#if SORORI_HOST_XCB
  if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
  long limit = -1;
  if (std::FILE* f = std::fopen("/proc/sys/net/core/wmem_max", "r")) {
    if (std::fscanf(f, "%ld", &limit) != 1) limit = -1;
    std::fclose(f);
  }
  if (pixelsOverConnection(limit)) qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
#endif
}

void tuneWindowSystemConnection() {
#if SORORI_HOST_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  const int fd = xcb_get_file_descriptor(x11->connection());
  int current = 0;
  socklen_t length = sizeof current;
  // The size read back includes the kernel's doubling; a buffer already large enough is left
  // alone.
  if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &current, &length) == 0 && current >= kSendBufferBytes) return;
  const int bytes = static_cast<int>(kSendBufferBytes);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);  // best effort: a smaller buffer only costs wake-ups
#endif
}

}  // namespace rt::qt
