#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/program.h"
#include "app/runs/run_format.h"
#include "app/runs/run_reader.h"
#include "runtime/runtime.h"

namespace sorori {

// The player's best run: the fastest won run, kept as a run file that plays it again from
// a fresh game (see run_format.h), so that `sorori-script --summary` names its clear time,
// and `--replay` and `--ghost` play it. The desktop keeps it in a file (app/best), the page
// in its storage; both by the one rule below.
struct BestRun {
  std::int32_t seconds = 0;   // the clear time
  std::int64_t lengthMs = 0;  // from the S mark to the clear screen, in logical ms
  std::string setAt;          // when it was won: UTC, ISO 8601
  std::string text;           // the whole run file
};

// Why a run's text cannot be used as the best run.
struct UnusableBestRun {
  std::string why;  // one line, without the file's name
};

// A best run's file read once (`checked`, of `text`): it counts only when its opening
// lines say what it is and it plays, from a fresh game, to the clear screen with the clear
// time they name.
std::variant<BestRun, UnusableBestRun> bestRunOf(const CheckedRun& checked, std::string text);
// The same for a text not yet checked.
std::variant<BestRun, UnusableBestRun> bestRunOfText(std::string text);

// The one rule of a new best: a faster clear time, or on the same whole seconds a shorter
// run in logical milliseconds. A tie keeps the older.
bool beats(const BestRun& run, const BestRun& kept);

// Each run of the course as it is played, noted as it ends: its inputs from the course
// coming on view, as run-file lines, and how it ended. It only looks: what a run is worth
// is decided by its owner later, once the screen that ended it has been drawn.
class CourseRuns : public rt::Observer {
 public:
  struct Ended {
    std::string lines;                         // the run's inputs, from the course on view
    std::string endedOn;                       // the screen that took over from the course
    std::optional<std::int32_t> clearSeconds;  // a won run's clear time
    bool players = true;                       // played by the player from its start
  };
  // `scripted` says, as a course comes on view, whether a scenario plays the game's input.
  explicit CourseRuns(std::function<bool()> scripted = {}) : scripted_(std::move(scripted)) {}
  ~CourseRuns() override;
  CourseRuns(const CourseRuns&) = delete;
  CourseRuns& operator=(const CourseRuns&) = delete;

  // Notes `program`'s runs from now on; nothing before.
  void watch(Program& program);
  void unwatch();
  // The runs ended since the last call, oldest first.
  std::vector<Ended> take() { return std::exchange(ended_, {}); }
  // Told, in the middle of the game's switch to the screen that ended a run, that the run
  // has been noted: it may only ask for a later take().
  std::function<void()> ended;

  void input(const rt::Input& input) override;
  void shown(const rt::Form& form, std::int64_t t) override;

 private:
  std::function<bool()> scripted_;
  Program* program_ = nullptr;
  std::optional<ScenarioLines> lines_;  // while a fresh course is on view
  std::string run_;
  bool players_ = true;
  std::vector<Ended> ended_;
};

// A won run as a candidate for the best: its run file, checked once on the driver. The
// run, when it plays back to the clear time it was won with; otherwise why not.
std::variant<BestRun, UnusableBestRun> wonRun(const CourseRuns::Ended& run, std::string_view version,
                                              std::string setAt);

}  // namespace sorori
