#pragma once

#include <memory>
#include <optional>

#include <QString>

class QDBusConnection;

namespace sorori {

// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). The call goes out without waiting for an answer: with
// no session bus, or no notification server on it, nothing is shown and nothing waits.
class DesktopNotifier {
 public:
  DesktopNotifier();
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Connects to the session bus now, before play, so that a notification later costs no
  // round trip to the bus itself.
  void connect() { bus(); }
  // Whether the notification went out to a server on the bus (not whether one showed it).
  bool notify(const QString& summary, const QString& body);

 private:
  // The session bus, connected on first use; none where no session bus is named.
  QDBusConnection* bus();
  bool tried_ = false;
  std::unique_ptr<QDBusConnection> bus_;
};

}  // namespace sorori
