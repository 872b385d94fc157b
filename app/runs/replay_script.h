#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "script/scenario.h"

namespace sorori {

// A scenario to play into the window: its inputs, each at the program time it runs at.
struct ReplayScript {
  struct Step {
    std::int64_t t;
    scenario::Command command;  // move, press, release, click, resize or close
  };
  std::vector<Step> steps;
  std::int64_t end = 0;  // the program time at the end of the scenario
};

// Reads the scenario at `path` and tries it on the headless driver first, so that a file
// the driver would refuse is refused before any window opens. The error is the driver's
// own line for it (without the program's name).
std::variant<ReplayScript, std::string> loadReplay(const std::string& path);

// The same for a scenario held in memory (a run file of the web page), `source` naming it
// in the error line.
std::variant<ReplayScript, std::string> readReplay(std::istream& in, const std::string& source);

// The timeline of an already read scenario, from program time 0.
ReplayScript timeline(const std::vector<scenario::Command>& commands);

}  // namespace sorori
