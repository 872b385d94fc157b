#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "script/scenario.h"

namespace sorori {

// One run of a scenario: from a fresh course coming on view to the screen that took over
// from it (or the end of the program, or of the scenario).
struct RunSummary {
  enum class End {
    Screen,      // another screen took over: `screen`
    Closed,      // the program ended on the course (its window was closed)
    Unfinished,  // the scenario ends with the course still on view
  };
  End end = End::Unfinished;
  std::string screen;                 // End::Screen: the screen's runtime name
  std::int64_t startedAt = 0;         // ms of the program's time
  std::int64_t endedAt = 0;
  std::optional<std::int32_t> clearSeconds;  // the clear time, for a won run
  std::int64_t inputs = 0;            // inputs the runtime took while the run was on view
  std::int64_t firstInput = 0, lastInput = 0;  // their times (when there are any)
};

// What a whole scenario did: its runs in order, and the program as a whole.
struct ScenarioSummary {
  std::vector<RunSummary> runs;
  std::int64_t inputs = 0;
  std::int64_t firstInput = 0, lastInput = 0;
  std::int64_t endedAt = 0;   // the program's time at the end of the scenario
  std::string lastScreen;     // the screen on view at the end; empty when the program ended
};

// Plays the scenario read from `in` headless, as the driver does, and sums up its runs.
// A line in fault (or a command after the program ended) gives the fault instead.
std::variant<ScenarioSummary, scenario::Fault> summarize(std::istream& in, std::string source);

// One line for a run (numbered from 1), without a line feed, e.g.
//   run 1: ended on ゲームクリア at 10360 ms, clear time 9 s, 251 inputs over 9152 ms
std::string describe(const RunSummary& run, int number);
// The lines for a whole scenario: one per run, or one saying it has no run.
std::string describe(const ScenarioSummary& summary);

}  // namespace sorori

namespace sorori {

// `sorori-script --summary PATH` ("-": standard input): the summary lines on `out`, or
// the driver's line for a fault on `err`. Returns the driver's exit statuses: 0, 2 for a
// script that cannot be opened, read or carried out, 3 when `out` cannot be written.
int summaryCommand(const char* path, std::ostream& out, std::ostream& err);

}  // namespace sorori
