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
#include <QMoveEvent>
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
    if (const Form* f = host_.form(); f && !host_.view_.plain()) {
      host_.painted(host_.scaled_.paint(p, *f, event->region(), host_.view_, &host_.pointers()));
      return;
    }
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

  void mouseMoveEvent(QMouseEvent* e) override { moved(e->position()); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onForm(e->position())) {
      host_.mousePressed(pixelX(e->position()), pixelY(e->position()));
    }
  }
  // The second press of a quick double click arrives as a double-click event: it is
  // still a press, and with its release a click of its own.
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      host_.mouseReleased(pixelX(e->position()), pixelY(e->position()));
    }
  }
  void enterEvent(QEnterEvent* e) override { moved(e->position()); }
  void leaveEvent(QEvent*) override { host_.mouseLeft(); }
  // The screens take no keys. Ctrl+Q and Ctrl+W, which close a window in every desktop
  // application, are the window system's close command given from the keyboard: the
  // window closes exactly as by its close button. Every other key passes by.
  void keyPressEvent(QKeyEvent* e) override {
    const bool closes = (e->key() == Qt::Key_Q || e->key() == Qt::Key_W) &&
                        (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (e->key() == Qt::Key_F11 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      host_.toggleFullScreen();
      return;
    }
    if (!closes) {
      e->ignore();
      return;
    }
    close();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    host_.frameKnown();
  }
  void resizeEvent(QResizeEvent* e) override { host_.resizedByUser(e->size().width(), e->size().height()); }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) host_.windowStateChanged();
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
  // The design pixel under a pointer position, by the pixel rule the renderer draws by,
  // through the scale the window shows the form at.
  int pixelX(const QPointF& pos) const { return host_.view_.designPixel(pos).x(); }
  int pixelY(const QPointF& pos) const { return host_.view_.designPixel(pos).y(); }
  // Whether the pointer is on the form rather than on the border around it.
  bool onForm(const QPointF& pos) const {
    const Form* f = host_.form();
    return host_.view_.plain() || !f || QRect(QPoint(0, 0), clientPixels(*f)).contains(host_.view_.designPixel(pos));
  }
  // On the border the cursor has left the form, as it leaves the window.
  void moved(const QPointF& pos) {
    if (onForm(pos)) {
      host_.mouseMoved(pixelX(pos), pixelY(pos));
    } else {
      host_.mouseLeft();
    }
  }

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
  if (filled()) {
    // Maximised or full screen: the form keeps its size and is shown as large as fits.
    fitView();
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
  if (size == view_.windowSize(clientPixels(*form()))) {
    refusedSize_ = QSize();
    return;
  }
  // A window system that holds the window at a size the form has just refused would
  // otherwise have us argue with it forever.
  if (size == refusedSize_) return;
  refusedSize_ = size;
  catchUp();
  const QSize design = view_.designSize(size);
  runtime()->userResize(design.width() * kTwipsPerPixel + kFrameWidth, design.height() * kTwipsPerPixel + kFrameHeight);
  if (form() && view_.windowSize(clientPixels(*form())) == size) refusedSize_ = QSize();  // taken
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
  scaled_.forget();
  damageWindow(QRect(QPoint(0, 0), view_.plain() ? window_->size() : clientPixels(form)));
  if (!view_.plain()) window_->update();
}

QSize QtHost::sizeBound() const {
  QSize bound(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (const QScreen* screen = window_->screen()) bound = screen->availableGeometry().size();
  return form() ? bound.expandedTo(clientPixels(*form())) : bound;
}

void QtHost::fitClientArea() {
  if (!form()) return;
  const QSize design = clientPixels(*form());
  if (startScale_ == 0) {
    // The scale the window takes: its own, or as large as the whole window fits the
    // screen's room, the window manager's frame counted as the design's until known.
    const QScreen* screen = window_->screen();
    const QSize frame(kFrameWidth / kTwipsPerPixel, kFrameHeight / kTwipsPerPixel);
    startScale_ = screen ? WindowView::atStart(window_->devicePixelRatio(), design,
                                               screen->availableGeometry().size(), frame)
                               .scale()
                         : 1.0;
  }
  const bool fixed = form()->border() == FormBorder::Fixed;
  fitView();
  const QSize size = view_.windowSize(design);
  // The window system learns which sizes the form takes: a fixed form its own, and up to
  // the screen's room only as the window manager maximises it; a sizable one any size up
  // to the bound. The hints change in place with the form on view.
  const QSize least = fixed ? size : QSize(0, 0);
  const QSize most = sizeBound().expandedTo(size);
  if (window_->minimumSize() != least) window_->setMinimumSize(least);
  if (window_->maximumSize() != most) window_->setMaximumSize(most);
  offerWindowCommands();
  if (!filled() && window_->size() != size) window_->resize(size);
}

bool QtHost::filled() const { return (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0; }

void QtHost::fitView() {
  if (!form()) return;
  const double dpr = window_->devicePixelRatio();
  const QSize design = clientPixels(*form());
  const WindowView view = filled() ? WindowView::filling(dpr, design, window_->size())
                                   : WindowView(dpr, startScale_ == 0 ? 1.0 : startScale_);
  if (view == view_) return;
  view_ = view;
  scaled_.forget();
  publishView(*window_, view_);
  window_->update();
}

void QtHost::offerWindowCommands() {
  // The window's buttons and menu as the window system draws them (the Motif hints on X11;
  // on Wayland the decoration Qt draws, where its version reads the flags): every screen
  // maximises and goes full screen, a fixed one snapping back to its size when restored.
  // The flags change on the window in place, as the size hints do (a widget told new flags
  // would be hidden and made again).
  const Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                Qt::WindowCloseButtonHint;
  if (window_->testAttribute(Qt::WA_WState_Created) && window_->windowFlags() == flags) return;
  window_->overrideWindowFlags(flags);
  window_->winId();
  window_->windowHandle()->setFlags(flags);
}

void QtHost::windowStateChanged() {
  fitView();
  // Restored: the window takes the form's size again.
  if (!filled()) fitClientArea();
}

void QtHost::toggleFullScreen() { window_->setWindowState(window_->windowState() ^ Qt::WindowFullScreen); }

void QtHost::frameKnown() {
  if (filled() || !form() || !window_->isVisible()) return;
  const QScreen* screen = window_->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QSize outer = window_->frameGeometry().size();
  if (outer.width() <= room.width() && outer.height() <= room.height()) return;
  // Larger than the frame the window was fitted with: fitted again, only ever smaller.
  const QSize frame = outer - window_->size();
  const double s = WindowView::atStart(window_->devicePixelRatio(), clientPixels(*form()) , room.size(), frame).scale();
  const double fitted = std::min(s, startScale_);
  if (fitted >= startScale_) return;
  startScale_ = fitted;
  fitClientArea();
}

void QtHost::cameOnView(Form&) {
  if (!window_->isVisible()) {
    window_->show();
    publishView(*window_, view_);
  }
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

bool QtHost::painted(const QRect& window) const {
  // A window larger than the form shows no damage beyond the form's own pixels.
  QRect area = view_.designTouchingWindow(window);
  if (!view_.plain() && form()) area = area.intersected(QRect(QPoint(0, 0), clientPixels(*form())));
  if (requested_.intersects(area)) return false;
  return std::none_of(damage_.begin(), damage_.end(), [&](const QRect& r) { return r.intersects(area); });
}

bool QtHost::paintComing() const {
  if (frameTimer_.isActive() && frameTimer_.remainingTime() == 0) return true;
  const QWindow* handle = window_->windowHandle();
  return handle && handle->isExposed() && !painted(window_->rect());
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
  window_->update(view_.windowRegion(region));
}

void QtHost::painted(const QRegion& region) {
  requested_ -= region;
  std::erase_if(damage_, [&](const QRect& r) { return QRegion(r).subtracted(region).isEmpty(); });
  if (damage_.empty()) frameTimer_.stop();
  // Once this paint is on the screen, after the window system has taken it.
  if (damage_.empty() && awaitsDrawing()) QTimer::singleShot(0, window_.get(), [this] { drawn(); });
}

}  // namespace rt::qt
