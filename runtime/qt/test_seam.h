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
};

}  // namespace rt::qt
