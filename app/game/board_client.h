#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "app/game/command_line.h"
#include "app/runs/run_reader.h"

namespace sorori {

// The game's side of a board of runs (sorori-board): sending a run to it, and fetching one
// of its runs to race. Both talk HTTP on their own before any window opens, and each waits
// a bounded time for a bounded answer.

// Where the key that speaks for this player on every board is kept: beside the best run,
// board.key. Empty when no place is known (see bestRunPath()).
std::filesystem::path boardKeyPath();

// The key kept at `path`, made (a random secret, readable by its owner alone) the first
// time; or why there is none. A key file that is there but is no key is left as it is.
struct BoardKey {
  std::string secret;
};
std::variant<BoardKey, std::string> boardKey(const std::filesystem::path& path);

// `--submit URL [FILE]`: sends the run in FILE, or the best run kept, to the board at URL
// under the player's name, and prints the board's answer in one line. The exit status: 0
// the board took the run (ranked or not), 1 it refused it or could not be reached, 2 the
// run or the key could not be read here.
int submitToBoard(const CommandLine& commandLine);

// `--ghost URL`: the run file at a board's URL (its /api/runs/ID/file), fetched and checked
// once on the driver with the ghost's track; or why it cannot be raced.
std::variant<CheckedRun, std::string> fetchBoardRun(const std::string& url);

}  // namespace sorori
