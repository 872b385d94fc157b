/*
 * Draws a translucent or solid arrow as a child widget of the game window, which moveTo places or
 * hides and paintEvent repaints.
 */
#include "app/replay/replay_pointer.h"

#include <QPainter>
#include <QPainterPath>

#include "runtime/geometry.h"

namespace sorori {

namespace {

// The arrow, in pixels from its tip.
QPainterPath arrow() {
  QPainterPath p;
  p.moveTo(0.5, 0.5);
  p.lineTo(0.5, 16.5);
  p.lineTo(4.5, 12.5);
  p.lineTo(7.5, 18.5);
  p.lineTo(10.0, 17.5);
  p.lineTo(7.0, 11.5);
  p.lineTo(12.5, 11.5);
  p.closeSubpath();
  return p;
}

}  // namespace

ReplayPointer::ReplayPointer(QWidget& window, Look look) : QWidget(&window), look_(look) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Just holds the arrow, which reaches 12.5 by 18.5 pixels, plus half the pen's width.
  resize(14, 20);
  hide();
}

void ReplayPointer::moveTo(int x, int y) {
  const QWidget& window = *parentWidget();
  // The sign is tested before dividing: integer division rounds toward zero, so -1 twip would land
  // on pixel 0 and count as inside.
  const int px = x >= 0 ? x / rt::kTwipsPerPixel : -1;
  const int py = y >= 0 ? y / rt::kTwipsPerPixel : -1;
  if (px < 0 || py < 0 || px >= window.width() || py >= window.height()) {
    hide();
    return;
  }
  move(px, py);
  raise();
  show();
}

void ReplayPointer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (look_ == Look::Ghost) p.setOpacity(0.5);
  p.setPen(QPen(Qt::black, 1.0));
  p.setBrush(Qt::white);
  p.drawPath(arrow());
}

}  // namespace sorori
