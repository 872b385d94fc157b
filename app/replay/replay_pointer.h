#pragma once

#include <QWidget>

#include "app/replay/drawn_pointer.h"

namespace sorori {

// The pointer of a scenario played into the window, drawn over the form as an arrow with
// its tip on the scenario's cursor. It takes no mouse input of its own.
class ReplayPointer : public QWidget, public DrawnPointer {
 public:
  // A ghost's pointer is drawn translucent, so the player's own stands out.
  enum class Look { Solid, Ghost };
  explicit ReplayPointer(QWidget& window, Look look = Look::Solid);

  // The scenario's cursor is at (x, y) twips of the client area; outside it, the pointer
  // is hidden (the cursor has left the window).
  void moveTo(int x, int y);
  // DrawnPointer
  void pointAt(int x, int y) override { moveTo(x, y); }
  void withdraw() override { hide(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Look look_;
};

}  // namespace sorori
