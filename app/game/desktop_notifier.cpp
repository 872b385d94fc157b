/*
 * Sends desktop notifications as D-Bus method calls over a private, named connection to the
 * session bus. The first request for the bus finds its address and connects; later ones reuse that
 * result, even when it was a failure. Destruction closes the connection.
 */
#include "app/game/desktop_notifier.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "app/game/app_info.h"

namespace sorori {

namespace {

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The session bus as the session names it: DBUS_SESSION_BUS_ADDRESS, or the user's bus
// in XDG_RUNTIME_DIR. Never one started for the game (autolaunch): none is none.
QString sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return QString::fromLocal8Bit(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  // With XDG_RUNTIME_DIR=/run/user/1000 this gives unix:path=/run/user/1000/bus, and only if a
  // socket exists there.
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  return "unix:path=" + QString::fromLocal8Bit(socket.c_str());
}

}  // namespace

DesktopNotifier::DesktopNotifier() = default;

DesktopNotifier::~DesktopNotifier() {
  if (bus_) {
    // The name is copied first because disconnecting needs it after our handle is gone; Qt keeps
    // the connection open while a handle still refers to it.
    const QString name = bus_->name();
    bus_.reset();
    QDBusConnection::disconnectFromBus(name);
  }
}

QDBusConnection* DesktopNotifier::bus() {
  if (!tried_) {
    // Set before the attempt, so a failure is not retried and later calls get null at once.
    tried_ = true;
    const QString address = sessionBusAddress();
    if (!address.isEmpty()) {
      auto connection = std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(address, QStringLiteral("sorori-maze-notifications")));
      if (connection->isConnected()) {
        bus_ = std::move(connection);
      } else {
        QDBusConnection::disconnectFromBus(connection->name());
      }
    }
  }
  return bus_.get();
}

bool DesktopNotifier::notify(const QString& summary, const QString& body) {
  QDBusConnection* connection = bus();
  if (!connection) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), fromView(kAppId));
  // The order and types must match Notify's signature: 0u (unsigned) replaces no earlier
  // notification, and -1 leaves the expiry time to the server.
  call << QString::fromUtf8("ソロリメイズ") << 0u << fromView(kAppId) << summary << body << QStringList() << hints
       << -1;
  // Sent and left: the answer, or none, is never waited for.
  return connection->send(call);
}

}  // namespace sorori
