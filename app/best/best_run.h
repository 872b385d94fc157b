#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/best/best_run_outcome.h"
#include "app/best/best_run_text.h"
#include "app/program.h"
#include "app/record/scenario_lines.h"
#include "runtime/runtime.h"

namespace sorori {

// Where the best run is kept: $XDG_DATA_HOME/sorori-maze/best.scn, by default
// ~/.local/share/sorori-maze/best.scn (XDG_DATA_HOME counts only as an absolute path).
// Empty when neither that nor HOME says where.
std::filesystem::path bestRunPath();

// A file read as a best run: the run, nothing kept there yet, or why it cannot be used.
struct NoBestRun {};
using BestRunFile = std::variant<BestRun, NoBestRun, UnusableBestRun>;

// Reads the best run at `path`. A run counts only when its opening lines say what it is
// and it plays, from a fresh game, to the clear screen with the clear time they name.
BestRunFile readBestRun(const std::filesystem::path& path);

// Keeps `run` at `path` if it is faster than the run kept there (a tie keeps the older),
// as one step among games that finish at once (the faster stands): written beside, on
// disk, then renamed into place, so the file is never seen half-written. A file there
// that cannot be used is first put aside under a name of its own, never overwritten.
// What the player is told (a new best, a file put aside, a failure) goes to `report`.
using BestRunReport = std::function<void(const BestRunOutcome& outcome)>;
bool keepIfFaster(const std::filesystem::path& path, const BestRun& run, const BestRunReport& report);

// Watches a game and keeps each won run that beats the kept best. Only the player's own
// runs: a game that replays a scenario has none of these.
class BestRunKeeper : public rt::Observer {
 public:
  struct Options {
    std::filesystem::path path;
    std::string version;  // of the program, for the opening line
    std::function<std::string()> now = [] { return std::string(); };  // UTC, ISO 8601
  };
  BestRunKeeper(Program& program, Options options, BestRunReport report);
  ~BestRunKeeper() override;
  BestRunKeeper(const BestRunKeeper&) = delete;
  BestRunKeeper& operator=(const BestRunKeeper&) = delete;

  void input(const rt::Input& input) override;
  void shown(const rt::Form& form, std::int64_t t) override;

 private:
  Program& program_;
  Options options_;
  BestRunReport report_;
  std::optional<ScenarioLines> lines_;  // while a fresh course is on view
  std::string run_;
};

}  // namespace sorori
