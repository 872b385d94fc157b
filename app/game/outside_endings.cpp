#include "app/game/outside_endings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>
#include <QThread>
#include <QtGlobal>

namespace sorori {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// What a signal handler and Qt's message handler (on any thread) can reach: neither takes
// an argument of ours. The pipe's write end, and the one OutsideEndings watching.
volatile std::sig_atomic_t signalPipe = -1;
std::atomic<OutsideEndings*> watching{nullptr};
std::atomic<QtMessageHandler> previousMessages{nullptr};

extern "C" void onSignal(int signal) {
  const int saved = errno;
  const int fd = signalPipe;
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, the signals already in it will do.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

// Qt's words just before its window system plugin ends the program over a broken
// connection (X11 both from its own check and from Xlib's I/O error handler).
bool connectionBroke(const QString& message) {
  return message.startsWith(QLatin1String("The X11 connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection broke"));
}

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  OutsideEndings* endings = watching.load();
  if (type == QtWarningMsg && endings && connectionBroke(message)) {
    if (onMainThread()) endings->displayLost();
    // Seen on a thread of Qt's own (Wayland reads its connection on one): the main thread
    // ends the program, from the call posted here or when it sees the break itself, while
    // this thread waits, so that nothing else ends the program before the recording is
    // put in place; only a main thread that does neither in two seconds leaves it to this
    // one.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [endings] { endings->displayLost(); }, Qt::QueuedConnection);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    endings->displayLost();
  }
  if (const QtMessageHandler previous = previousMessages.load()) previous(type, context, message);
}

}  // namespace

std::string OutsideEndings::name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

OutsideEndings::OutsideEndings() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  signalPipe = writeEnd_;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    if (::sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN) continue;
    caught_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

OutsideEndings::~OutsideEndings() {
  if (watching.load() == this) {
    qInstallMessageHandler(previousMessages.load());
    watching = nullptr;
  }
  notifier_.reset();
  for (int i = 0; i < 3; ++i) {
    if (caught_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  signalPipe = -1;
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

void OutsideEndings::watch(std::function<void(int)> stop, std::function<void()> lost) {
  stop_ = std::move(stop);
  lost_ = std::move(lost);
  previousMessages = qInstallMessageHandler(messages);
  watching = this;
  if (readEnd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readSignals(); });
}

void OutsideEndings::readSignals() {
  unsigned char bytes[16];
  ssize_t n = 0;
  while ((n = ::read(readEnd_, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0 && !signal_) {
      signal_ = bytes[0];
      if (stop_) stop_(*signal_);
    }
  }
}

void OutsideEndings::displayLost() {
  // Once: a second thread that comes here waits for the first to end the program.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) ::pause();
  }
  if (lost_) lost_();
  std::fflush(nullptr);
  ::_exit(kExitDisplayLost);
}

}  // namespace sorori
