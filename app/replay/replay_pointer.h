#pragma once

#include <QWidget>

namespace sorori {

// The pointer of a scenario played into the window, drawn over the form as an arrow with
// its tip on the scenario's cursor. It takes no mouse input of its own.
class ReplayPointer : public QWidget {
 public:
  // A ghost's pointer is drawn translucent, so the player's own stands out.
  enum class Look { Solid, Ghost };
  explicit ReplayPointer(QWidget& window, Look look = Look::Solid);

  // The scenario's cursor is at (x, y) twips of the client area; outside it, the pointer
  // is hidden (the cursor has left the window).
  void moveTo(int x, int y);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Look look_;
};

}  // namespace sorori
