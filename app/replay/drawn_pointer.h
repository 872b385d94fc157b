#pragma once

namespace sorori {

// A pointer drawn over the form that is not the user's (a played scenario's, a raced
// run's), whatever draws it.
class DrawnPointer {
 public:
  virtual ~DrawnPointer() = default;
  // The pointer's tip is at (x, y) twips of the client area; outside it, the pointer is
  // not drawn (the cursor has left the window).
  virtual void pointAt(int x, int y) = 0;
  // The pointer is not drawn.
  virtual void withdraw() = 0;
};

}  // namespace sorori
