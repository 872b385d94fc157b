// sorori-test-notifications: a notification server for the tests, on the session bus that
// DBUS_SESSION_BUS_ADDRESS names: it owns org.freedesktop.Notifications, answers Notify,
// GetCapabilities and GetServerInformation, and prints each notification it is sent as one
// line on standard output, "APP<TAB>ICON<TAB>SUMMARY<TAB>BODY", after a first line "ready"
// once the name is its own.

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr char kInterface[] = "org.freedesktop.Notifications";

class Server : public QDBusVirtualObject {
 public:
  explicit Server(QDBusConnection bus) : bus_(std::move(bus)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
    if (m.interface() != QLatin1String(kInterface)) return false;
    if (m.member() == QLatin1String("Notify")) {
      const QList<QVariant> a = m.arguments();
      if (a.size() < 8) return false;
      const QString line = a[0].toString() + '\t' + a[2].toString() + '\t' + a[3].toString() + '\t' + a[4].toString();
      std::printf("%s\n", line.toUtf8().constData());
      std::fflush(stdout);
      bus_.send(m.createReply(QVariant::fromValue(++id_)));
      return true;
    }
    if (m.member() == QLatin1String("GetCapabilities")) {
      bus_.send(m.createReply(QStringList{QStringLiteral("body")}));
      return true;
    }
    if (m.member() == QLatin1String("GetServerInformation")) {
      bus_.send(m.createReply(QVariantList{QStringLiteral("sorori-test-notifications"), QStringLiteral("sorori"),
                                           QStringLiteral("1"), QStringLiteral("1.2")}));
      return true;
    }
    return false;
  }

 private:
  QDBusConnection bus_;
  unsigned id_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "sorori-test-notifications: no session bus\n");
    return 1;
  }
  Server server(bus);
  if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server) ||
      !bus.registerService(QLatin1String(kInterface))) {
    std::fprintf(stderr, "sorori-test-notifications: cannot own %s\n", kInterface);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
