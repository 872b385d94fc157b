#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/best/best_run_outcome.h"
#include "app/program.h"
#include "app/runs/best_policy.h"
#include "app/runs/run_reader.h"

namespace sorori {

// Where the best run is kept: $XDG_DATA_HOME/sorori-maze/best.scn, by default
// ~/.local/share/sorori-maze/best.scn (XDG_DATA_HOME counts only as an absolute path).
// Empty when neither that nor HOME says where.
std::filesystem::path bestRunPath();

// A file read as a best run: the run, nothing kept there yet, or why it cannot be used.
struct NoBestRun {};
using BestRunFile = std::variant<BestRun, NoBestRun, UnusableBestRun>;

// Reads the best run at `path` and checks it once on the driver. A run counts only when its
// opening lines say what it is and it plays, from a fresh game, to the clear screen with
// the clear time they name. `checked`, when given, gets that one pass, holding what `keep`
// asks for (a ghost's track, say).
BestRunFile readBestRun(const std::filesystem::path& path, RunCheck keep = {}, CheckedRun* checked = nullptr);

// Keeps `run` at `path` if it beats the run kept there (see beats()), as one step among
// games that finish at once (the faster stands): written as every run file is (AtomicFile:
// beside, on disk, renamed into place, the folder on disk), so the file is never seen
// half-written. A file there that cannot be used is first put aside under a name of its
// own, never overwritten. What the player is told (a new best, a file put aside, a
// failure) goes to `report`.
using BestRunReport = std::function<void(const BestRunOutcome& outcome)>;
bool keepIfFaster(const std::filesystem::path& path, const BestRun& run, const BestRunReport& report);

// Watches a game and keeps each won run that beats the kept best. Only the player's own
// runs: a game that replays a scenario has none of these. A run is only noted as it ends;
// it is tried and kept once the clear screen is on the screen, never in the middle of the
// game's switch to it.
class BestRunKeeper {
 public:
  // Runs `task` once the host has drawn what is on view (HostCore::afterNextPaint).
  using AfterDrawn = std::function<void(std::function<void()> task)>;
  struct Options {
    std::filesystem::path path;
    std::string version;  // of the program, for the opening line
    std::function<std::string()> now = [] { return std::string(); };  // UTC, ISO 8601
    // Without it, settle() is the owner's to call.
    AfterDrawn afterDrawn;
  };
  BestRunKeeper(Program& program, Options options, BestRunReport report);
  // Settles what was noted and not settled yet: a won run is never lost to the end.
  ~BestRunKeeper();
  BestRunKeeper(const BestRunKeeper&) = delete;
  BestRunKeeper& operator=(const BestRunKeeper&) = delete;

  // Decides on the runs that ended since the last time: a won run that beats the kept one
  // is kept.
  void settle();

 private:
  Options options_;
  BestRunReport report_;
  CourseRuns runs_;
  std::shared_ptr<BestRunKeeper*> self_ = std::make_shared<BestRunKeeper*>(this);
};

}  // namespace sorori
