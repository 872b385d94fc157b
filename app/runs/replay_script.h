#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "script/scenario.h"

namespace sorori {

// One input of a scenario to play into the window, at the program time it runs at.
struct ReplayStep {
  std::int64_t t;
  scenario::Command command;  // move, press, release, click, resize or close
  friend bool operator==(const ReplayStep&, const ReplayStep&) = default;
};

// A scenario to play into the window, held whole: its inputs, each at the program time it
// runs at. For what needs every input at once (a ghost's track, a run of the web page).
struct ReplayScript {
  using Step = ReplayStep;
  std::vector<Step> steps;
  std::int64_t end = 0;  // the program time at the end of the scenario
};

// Where an input of a scenario stands in program time: a tick or a wait moves it on.
bool advancesTime(const scenario::Command& c);

// Tries a scenario on the headless driver line by line as it is read, holding one line at
// a time: a fault is the one the driver would name first, be it in a line or in what the
// program does (a command after its end). Each input goes to `step` (when given) at its
// program time. The program time at the end of the scenario, or the driver's own line for
// the fault (without the program's name).
std::variant<std::int64_t, std::string> checkReplay(std::istream& in, const std::string& source,
                                                    const std::function<void(const ReplayStep&)>& step = {});

// The same for a scenario held in memory (a run file of the web page), read whole; `source`
// names it in the error line.
std::variant<ReplayScript, std::string> readReplay(std::istream& in, const std::string& source);

// The timeline of an already read scenario, from program time 0.
ReplayScript timeline(const std::vector<scenario::Command>& commands);

}  // namespace sorori
