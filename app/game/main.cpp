// ソロリメイズ on the desktop: the forms runtime in a Qt window.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>

#include "app/program.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/qt_host.h"

namespace {

[[noreturn]] void noDisplay() {
  std::fputs("sorori-maze: cannot open a window: no graphical display is available\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

// While the application object is made, Qt's complaints about a missing or unusable
// display are replaced by our one line, and its fatal abort by a plain exit.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) noDisplay();
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

int main(int argc, char** argv) {
  if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("QT_QPA_PLATFORM")) noDisplay();

  // The game reads no command line: Qt sees only the program name.
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("sorori-maze"), nullptr};

  rt::qt::installFontSubstitutes();

  const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
  QApplication app(qtArgc, qtArgv);
  qInstallMessageHandler(previous);
  QApplication::setApplicationName(QStringLiteral("sorori-maze"));

  rt::qt::QtHost host;
  sorori::Program program(host);
  host.attach(program.runtime());
  program.start();
  return host.exec();
}
