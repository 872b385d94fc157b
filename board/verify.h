#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorori::board {

// What replaying a run file from a fresh game shows: the board judges a run by this alone,
// never by what the file says of itself.
struct Verdict {
  bool cleared = false;
  std::int32_t clearSeconds = 0;       // the clear screen's time
  std::int64_t lengthMs = 0;           // logical ms from the S mark to the clear
  std::vector<std::int64_t> splits;    // logical ms from the S mark as each checkpoint is passed
  std::optional<std::string> fault;    // why the run is refused: the driver's first fault, or
                                       // how the game ended it
  // The board's own rule: the pointer never passes through a block between two reports.
  bool fair = true;
  std::int64_t unfairTick = -1;        // ticks since the S mark of the report that ends the
  std::int64_t unfairLine = 0;         // first segment through a block, and its line
  std::string unfairBlock;             // the block it passes through ("Command1(7)")
  std::string sandbox;                 // how the worker that replayed it was shut in
};

// Replays `bytes` as a scenario on the headless driver from a fresh game and judges its
// first run: it must come to the clear screen, every line must be one the driver takes.
Verdict verifyRun(std::string_view bytes);

// Does the straight segment from (x0, y0) to (x1, y1) enter the rectangle [left, left +
// width) x [top, top + height) by one side and leave it by the opposite side?
bool passesThrough(int x0, int y0, int x1, int y1, int left, int top, int width, int height);

}  // namespace sorori::board
