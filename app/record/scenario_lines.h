#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace sorori {

// Writes the inputs a runtime receives as the lines of a sorori-script scenario, so that
// the driver replays them to the same game: before each input a `wait` of the exact
// milliseconds since the one before (none when they share an instant; several when one
// would span more than a `wait` may), then one command.
//
//   Move      move X Y
//   Leave     move -1 -1    (a point outside the client area: the cursor has left)
//   Press     press         (at the cursor: a click is a move, a press and a release)
//   Release   release
//   Resize    resize W H    (the outer size, twips)
//   Close     close
class ScenarioLines {
 public:
  // Times are counted from `start`, the runtime's time when the recording begins.
  explicit ScenarioLines(std::int64_t start) : last_(start) {}

  // The comment lines that open a recording: who made it, when, and where it starts.
  static std::string header(std::string_view version, std::string_view date, std::string_view startScreen);

  // The lines for one input: its wait, then its command, each ending in a line feed.
  std::string lines(const rt::Input& input);

  // The runtime's time of the last input written (the start, before any).
  std::int64_t last() const { return last_; }

 private:
  std::int64_t last_;
};

// The present time as a recording's header writes it: UTC, ISO 8601.
std::string utcNow();

}  // namespace sorori
