#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/runs/run_reader.h"
#include "script/scenario.h"

namespace sorori {

// Plays the scenario read from `in` headless, as the driver does, and sums up its runs
// (the run reader's summary: see checkRun).
// A line in fault (or a command after the program ended) gives the fault instead.
std::variant<ScenarioSummary, scenario::Fault> summarize(std::istream& in, std::string source);

}  // namespace sorori

namespace sorori {

// `sorori-script --summary PATH` ("-": standard input): the summary lines on `out`, or
// the driver's line for a fault on `err`. Returns the driver's exit statuses: 0, 2 for a
// script that cannot be opened, read or carried out, 3 when `out` cannot be written.
int summaryCommand(const char* path, std::ostream& out, std::ostream& err);

}  // namespace sorori
