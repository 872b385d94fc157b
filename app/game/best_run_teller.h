#pragma once

#include <memory>
#include <vector>

#include "app/best/best_run_outcome.h"

class QWidget;

namespace sorori {

class DesktopNotifier;

// Tells the player what became of the best run, in the desktop's own ways and outside the
// game's screens: every outcome is one line on standard error at once; a new best is also
// a desktop notification with its time; anything else (none kept for a launcher action,
// a file that cannot be used or was put aside, a best that could not be kept, no place to
// keep one) is a message box the player closes.
//
// What is told before the window system is up waits for `windowSystemReady`, which shows
// it before the game's window opens; from then on a box opens over the game's window
// without holding its clock or the handler that told it.
class BestRunTeller {
 public:
  BestRunTeller();
  ~BestRunTeller();
  BestRunTeller(const BestRunTeller&) = delete;
  BestRunTeller& operator=(const BestRunTeller&) = delete;

  void tell(const BestRunOutcome& outcome);
  // The application object is made: what waited is shown, one box after the other, and
  // returns once the player has closed them.
  void windowSystemReady();
  // The window the later boxes belong to.
  void over(QWidget* window) { window_ = window; }

 private:
  void show(const BestRunOutcome& outcome, bool wait);

  bool ready_ = false;
  bool toldNoPlace_ = false;
  std::vector<BestRunOutcome> waiting_;
  QWidget* window_ = nullptr;
  std::unique_ptr<DesktopNotifier> notifier_;
};

}  // namespace sorori
