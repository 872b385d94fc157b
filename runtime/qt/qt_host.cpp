#include "runtime/qt/qt_host.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "runtime/qt/control_images.h"
#include "runtime/qt/destroyed_window_watch.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/qt/renderer.h"
#include "runtime/qt/test_seam.h"
#include "runtime/qt/window_system.h"

namespace rt::qt {

namespace {

// The twip a logical pixel stands for in hit-testing, by the pixel rule the renderer
// draws by: a pixel is drawn as part of a control exactly when this twip lies inside it.
int twipOf(int pixel) { return draw::twipOfDesignPixel(pixel); }

QSize clientPixels(const Form& form) {
  return pixelRect({0, 0, form.clientWidth(), form.clientHeight()}).size();
}

}  // namespace

// The one top-level window. It only translates Qt events for the host and paints the
// form on view; everything else is the runtime's.
class QtHost::Window : public QWidget {
 public:
  explicit Window(QtHost& host) : host_(host) {
    setMouseTracking(true);  // moves without a button held, too
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

  // The controls drawn so far, kept per look for the screen on view.
  ControlImages images_;

 protected:
  // What the user's input changes is answered with a frame at once.
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::Resize:
      case QEvent::Close: {
        const bool outer = !host_.answeringInput_;
        host_.answeringInput_ = true;
        const bool handled = QWidget::event(e);
        if (outer) host_.answeringInput_ = false;
        return handled;
      }
      default:
        return QWidget::event(e);
    }
  }

  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    if (const Form* f = host_.form()) {
      // A window the user made larger than the form shows background beyond it.
      const QColor bg = toQColor(f->BackColor);
      // At a fractional ratio the form's last physical column and row may lie beyond its
      // last logical pixel; the background is laid one pixel into the form, which then
      // paints over it.
      const QSize client = clientPixels(*f) - (devicePixelRatio() == 1.0 ? QSize(0, 0) : QSize(1, 1));
      const QRegion outside = event->region().subtracted(QRegion(QRect(QPoint(0, 0), client)));
      for (const QRect& r : outside) p.fillRect(r, bg);
      paintForm(p, *f, event->region(), &images_, &host_.pointers());
    } else {
      p.fillRect(event->rect(), palette().window());
    }
    host_.painted(event->region());
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    host_.mouseMoved(pixelX(e->position()), pixelY(e->position()));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) host_.mousePressed(pixelX(e->position()), pixelY(e->position()));
  }
  // The second press of a quick double click arrives as a double-click event: it is
  // still a press, and with its release a click of its own.
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      host_.mouseReleased(pixelX(e->position()), pixelY(e->position()));
    }
  }
  void enterEvent(QEnterEvent* e) override {
    host_.mouseMoved(pixelX(e->position()), pixelY(e->position()));
  }
  void leaveEvent(QEvent*) override { host_.mouseLeft(); }
  // The screens take no keys. Ctrl+Q and Ctrl+W, which close a window in every desktop
  // application, are the window system's close command given from the keyboard: the
  // window closes exactly as by its close button. Every other key passes by.
  void keyPressEvent(QKeyEvent* e) override {
    const bool closes = (e->key() == Qt::Key_Q || e->key() == Qt::Key_W) &&
                        (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (!closes) {
      e->ignore();
      return;
    }
    close();
  }
  void resizeEvent(QResizeEvent* e) override { host_.resizedByUser(e->size().width(), e->size().height()); }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) host_.keepFixedState();
  }
  void closeEvent(QCloseEvent* e) override {
    host_.closedByUser();
    // No screen refuses the close; it ends the program once its last screen is gone.
    if (host_.ended()) {
      e->accept();
    } else {
      e->ignore();
    }
  }

 private:
  // The logical pixel under a pointer position, by the pixel rule the renderer draws by.
  int pixelX(const QPointF& pos) const { return draw::logicalOfPosition(pos.x(), devicePixelRatio()); }
  int pixelY(const QPointF& pos) const { return draw::logicalOfPosition(pos.y(), devicePixelRatio()); }

  QtHost& host_;
};

QtHost::QtHost(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return timer->nsecsElapsed();
      })),
      window_(std::make_unique<Window>(*this)),
      destroyedWatch_(std::make_unique<DestroyedWindowWatch>(*window_, [this] { destroyedFromOutside(); })) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frameTimer_, &QTimer::timeout, [this] { presentFrame(); });
  followTimer_.setInterval(kFrameMs);
  followTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&followTimer_, &QTimer::timeout, [this] { frameDue(); });
  originNs_ = clock_();
}

QtHost::~QtHost() = default;

void QtHost::attach(Runtime& runtime) {
  originNs_ = clock_();
  HostCore::attach(runtime, now());
}

int QtHost::exec() {
  schedule();
  if (ended()) return 0;
  return QCoreApplication::exec();
}

QWidget& QtHost::window() const { return *window_; }

// ---------------------------------------------------------------- time

void QtHost::schedule() {
  const std::optional<std::int64_t> wake = nextWake();
  if (!wake) {
    timer_.stop();
    return;
  }
  const std::int64_t wait = std::clamp<std::int64_t>(*wake - now(), 0, INT_MAX);
  timer_.start(static_cast<int>(wait));
}

void QtHost::wakeChanged() { tick(); }

void QtHost::framesWanted(bool want) {
  if (want) {
    followTimer_.start();
  } else {
    followTimer_.stop();
  }
}

void QtHost::tick() {
  catchUp();
  schedule();
}

void QtHostSeam::wake(QtHost& host) { host.tick(); }

// ---------------------------------------------------------------- input


void QtHost::mouseMoved(int x, int y) {
  userMove(now(), twipOf(x), twipOf(y));
  schedule();
}

void QtHost::mousePressed(int x, int y) {
  userPress(now(), twipOf(x), twipOf(y));
  schedule();
}

void QtHost::mouseReleased(int x, int y) {
  userRelease(now(), twipOf(x), twipOf(y));
  schedule();
}

void QtHost::mouseLeft() {
  userLeave(now());
  schedule();
}

void QtHost::resizedByUser(int width, int height) {
  if (!runtime() || ended() || !form()) return;
  if (runtime()->handling()) {
    // Qt reports the window's own resizes from inside the handler that sized it (the size
    // rule), and a window system may slip an older size in between: the report is taken
    // once the handlers are done, at the size the window has by then.
    runtime()->whenIdle([this] {
      if (!ended()) resizedByUser(window_->width(), window_->height());
    });
    return;
  }
  QSize size(width, height);
  // A window system may pass over the window's maximum size (one without a window manager,
  // or a tool that resizes the window directly): the window goes back inside its bound at
  // once, before anything is drawn at the size it was given, and the form sees the bound.
  const QSize bound = window_->maximumSize();
  if (size.width() > bound.width() || size.height() > bound.height()) {
    size = size.boundedTo(bound);
    window_->resize(size);
    width = size.width();
    height = size.height();
  }
  if (!takesUserInput()) return;  // input is played into the window: its sizes, not the user's
  // Our own resizes bring the window to the form's size: nothing to report.
  if (size == clientPixels(*form())) {
    refusedSize_ = QSize();
    return;
  }
  // A window system that holds the window at a size the form has just refused would
  // otherwise have us argue with it forever.
  if (size == refusedSize_) return;
  refusedSize_ = size;
  catchUp();
  runtime()->userResize(width * kTwipsPerPixel + kFrameWidth, height * kTwipsPerPixel + kFrameHeight);
  if (form() && clientPixels(*form()) == size) refusedSize_ = QSize();  // taken
  schedule();
}

void QtHost::closedByUser() {
  if (!catchUp()) return;
  runtime()->userClose();
  schedule();
}

// A window destroyed from outside is closed for good: the screen on view is unloaded as
// by the close command, and the program, having no window left, ends.
void QtHost::destroyedFromOutside() {
  if (!catchUp()) return;
  runtime()->userClose();
  if (!ended()) runtime()->End();
}

// ---------------------------------------------------------------- Host

void QtHost::adopt(Form& form) {
  window_->setWindowTitle(QString::fromStdString(form.Caption));
  // Screens that wear the icon the window has keep it: a new one is made only when it
  // changes, since every icon set stays with Qt (some 25 kB a screen change otherwise).
  if (!form.icon().empty() && form.icon() != windowIcon_) {
    const QImage icon = pictureImage(form.icon());
    if (!icon.isNull()) {
      window_->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
      windowIcon_ = form.icon();
    }
  }
  QPalette pal = window_->palette();
  pal.setColor(QPalette::Window, toQColor(form.BackColor));
  window_->setPalette(pal);
  fitClientArea();
  window_->images_.clear();  // the looks of the screen that went
  damageWindow(QRect(QPoint(0, 0), window_->size()));
}

QSize QtHost::sizeBound() const {
  QSize bound(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (const QScreen* screen = window_->screen()) bound = screen->availableGeometry().size();
  return form() ? bound.expandedTo(clientPixels(*form())) : bound;
}

void QtHost::fitClientArea() {
  if (!form()) return;
  const QSize size = clientPixels(*form());
  // The window system learns which sizes the form takes: a fixed form only its own, so
  // no resize handle, maximise or fullscreen is offered; a sizable one up to the bound.
  // The hints change in place with the form on view.
  const bool fixed = form()->border() == FormBorder::Fixed;
  const QSize least = fixed ? size : QSize(0, 0);
  const QSize most = fixed ? size : sizeBound();
  if (window_->minimumSize() != least) window_->setMinimumSize(least);
  if (window_->maximumSize() != most) window_->setMaximumSize(most);
  offerWindowCommands(fixed);
  if (fixed) keepFixedState();
  if (window_->size() != size) window_->resize(size);
}

void QtHost::offerWindowCommands(bool fixed) {
  // The window's buttons and menu as the window system draws them (the Motif hints on X11;
  // on Wayland the decoration Qt draws, where its version reads the flags): a fixed form
  // has no maximise. The flags change on the window in place, as the size hints do (a
  // widget told new flags would be hidden and made again); the native window is made here,
  // before it is first shown, so that the hints of a fixed form can be written over Qt's,
  // which always offer a resize.
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  if (!fixed) flags |= Qt::WindowMaximizeButtonHint;
  if (window_->testAttribute(Qt::WA_WState_Created) && window_->windowFlags() == flags) return;
  window_->overrideWindowFlags(flags);
  window_->winId();
  QWindow* native = window_->windowHandle();
  native->setFlags(flags);
  if (fixed) offerNoResize(*native);
}

void QtHost::keepFixedState() {
  // A window manager may still maximise or fullscreen a window whose size is fixed (some
  // offer fullscreen to any window): a fixed form declines both, and the window goes
  // back where and how large it was.
  if (!form() || form()->border() != FormBorder::Fixed) return;
  const Qt::WindowStates state = window_->windowState();
  const Qt::WindowStates declined = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (state & declined) window_->setWindowState(state & ~declined);
}

void QtHost::cameOnView(Form&) {
  if (!window_->isVisible()) window_->show();
  schedule();
}

void QtHost::resized(Form&) { fitClientArea(); }

void QtHost::captioned(Form& form) { window_->setWindowTitle(QString::fromStdString(form.Caption)); }

void QtHost::damaged(const Rect& r) { damageWindow(damageRect(r)); }

void QtHost::closed() {
  timer_.stop();
  frameTimer_.stop();
  followTimer_.stop();
  window_->hide();
  QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- painting

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kFrameNs = QtHost::kFrameMs * kNsPerMs;
// A tick this close before a whole frame after the last one, the next tick of the same
// timers, presents at once: ticks wake a little early or late around their deadline.
constexpr std::int64_t kFrameEarlyNs = 4 * kNsPerMs;

}  // namespace

QRegion QtHostSeam::pendingDamage(const QtHost& host) {
  QRegion region = host.requested_;
  for (const QRect& r : host.damage_) region += r;
  return region;
}

std::int64_t QtHostSeam::framesPresented(const QtHost& host) { return host.frames_; }

bool QtHost::painted(const QRect& area) const {
  if (requested_.intersects(area)) return false;
  return std::none_of(damage_.begin(), damage_.end(), [&](const QRect& r) { return r.intersects(area); });
}

void QtHost::damageWindow(const QRect& pixels) {
  // A moving control reports its old place, and its new one for each property that
  // changed: the same rectangle twice in a row is one.
  if (!damage_.empty() && damage_.back().contains(pixels)) return;
  damage_.push_back(pixels);
  requestFrame();
}

void QtHost::requestFrame() {
  if (answeringInput_) inputFrame_ = true;
  const std::int64_t now = nowNs();
  // A tick too soon after the last tick's frame (timers started at different moments)
  // goes out with the frame of the next tick, which comes a frame after that one. Only if
  // that tick is late (or changes nothing) does a frame of its own go out, a little after
  // it was due. An input, and anything at rest (no tick due by then), goes out at once.
  const std::int64_t fallback = lastFrameNs_ + kFrameNs + kFrameEarlyNs;
  const auto wake = nextWake();
  const bool tickComing = wake && *wake * kNsPerMs <= fallback;
  if (!inputFrame_ && frames_ > 0 && now < lastFrameNs_ + kFrameNs - kFrameEarlyNs && tickComing) {
    if (!frameTimer_.isActive()) frameTimer_.start(static_cast<int>((fallback - now + kNsPerMs - 1) / kNsPerMs));
    return;
  }
  // Out as soon as this wake-up's events are handled, together with whatever else they change.
  if (!frameTimer_.isActive() || frameTimer_.remainingTime() > 0) frameTimer_.start(0);
}

void QtHost::presentFrame() {
  if (damage_.empty() || ended()) return;
  QRegion region;
  for (const QRect& r : damage_) region += r;
  damage_.clear();
  requested_ += region;
  // The frames of the ticks keep to the ticks' own grid; an input's answer in between
  // does not move it.
  if (!inputFrame_ || frames_ == 0) lastFrameNs_ = nowNs();
  inputFrame_ = false;
  ++frames_;
  window_->update(region);
}

void QtHost::painted(const QRegion& region) {
  requested_ -= region;
  std::erase_if(damage_, [&](const QRect& r) { return QRegion(r).subtracted(region).isEmpty(); });
  if (damage_.empty()) frameTimer_.stop();
  // Once this paint is on the screen, after the window system has taken it.
  if (damage_.empty() && awaitsDrawing()) QTimer::singleShot(0, window_.get(), [this] { drawn(); });
}

}  // namespace rt::qt
