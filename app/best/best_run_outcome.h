#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace sorori {

// What became of the best run, for whoever tells the player: the terminal, the desktop.
// Places are shown as scenario::shownName shows a file name (in double quotes, cut).

// A won run beat the kept best (or was the first) and is kept at `where`.
struct NewBestRun {
  std::int32_t seconds = 0;
  std::string where;
};
// A won run that would be the best could not be kept: `why`, at `where` (the file or
// its folder; empty where `why` is the whole line, naming the place if one is to blame).
struct BestRunNotKept {
  std::string why;
  std::string where;
};
// The file kept at `where` could not be used (`why`) and was put aside as `aside`, so
// that a new best can be kept in its place.
struct BestRunSetAside {
  std::string why;
  std::string where;
  std::string aside;
};
// A launcher action asked for the best run and there is none kept.
struct NoBestRunKept {};
// A launcher action asked for the best run and the file at `where` cannot be used: `why`.
struct BestRunUnusable {
  std::string why;
  std::string where;
};
// The game has no place to keep a best run: neither XDG_DATA_HOME nor HOME says where.
struct NoPlaceForBestRun {};

using BestRunOutcome =
    std::variant<NewBestRun, BestRunNotKept, BestRunSetAside, NoBestRunKept, BestRunUnusable, NoPlaceForBestRun>;

// The one line on standard error for `outcome` (without the program's name).
std::string lineOf(const BestRunOutcome& outcome);

}  // namespace sorori
