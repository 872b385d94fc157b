#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/planner/session.h"

namespace sorori::planner {

struct PlanOptions {
  int staticMargin = 30;   // twips kept from blocks standing still
  int movingMargin = 90;   // twips kept from gates and crosses
  int clockMarginMs = 150; // the winning click keeps this far from a tick of the clock
  double greed = 2.0;      // weight of the way still to go in the time-space searches
};

// A winning run: the reports from the click on "ＳＴＡＲＴ" to the click on the E mark.
struct Plan {
  std::vector<Report> reports;
  std::int64_t sMarkTime = 0;  // the report that started the run
  std::int64_t gatesTime = 0;    // the report on the first P mark
  std::int64_t crossesTime = 0;  // the report on the third P mark
  std::int64_t clickTime = 0;    // the winning click
  int seconds = 0;             // whole seconds on the clock at the click
  std::size_t searched = 0;    // states the time-space searches looked at
};

// Plans a winning run against the program itself: the course is read from its form and
// the motions are learnt by running its timers. Throws std::runtime_error naming the part
// of the course where no way was found.
Plan planWinningRun(const PlanOptions& options = {});

// The outcome of playing a plan from a fresh start, checked tick by tick.
struct Verdict {
  bool won = false;
  std::string failure;          // empty when won
  int seconds = -1;             // ElapsedSeconds at the click
  std::string timeCaption;      // the clear screen's number after 5000 ms
  std::string screenAfter8s;    // the screen 8000 ms after the click
  double staticClearance = 0;   // closest approach to a block standing still
  double movingClearance = 0;   // closest approach to a block that has moved
  int reports = 0;              // mouse reports on the course
};
Verdict verifyPlan(const std::vector<Report>& reports);

// The plan as a scenario for sorori-script, with comments and `#>` expectations.
std::string planScript(const Plan& plan, const Verdict& verdict);

}  // namespace sorori::planner
