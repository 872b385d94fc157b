#pragma once

#include <cstdint>

#include <QRegion>

namespace rt::qt {

class QtHost;

// What the window host's tests reach inside it, and nothing else needs.
struct QtHostSeam {
  // Wakes the host now, as its timer does at the runtime's next deadline: a test that
  // moves the host's clock by hand runs what fell due by then.
  static void wake(QtHost& host);
  // Window area (logical pixels) asked to repaint since the window last painted.
  static QRegion pendingDamage(const QtHost& host);
  // Paints the window has asked for since attach(): at most one per frame.
  static std::int64_t framesPresented(const QtHost& host);
};

}  // namespace rt::qt
