#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/program.h"
#include "app/runs/best_policy.h"
#include "app/runs/ghost_track.h"
#include "app/runs/run_reader.h"
#include "runtime/runtime.h"
#include "runtime/web/web_host.h"

namespace sorori::web {

// The runs of the page's game, each kept in memory as a run file of the desktop's kind:
// a scenario that plays it from a fresh game (the click on ＳＴＡＲＴ, then every input of
// the run at its logical time from the course coming on view), so that `sorori-script
// --summary`, `sorori-maze --replay` and the page itself play it to the same end:
//
//   # ソロリメイズ recording: sorori-maze VERSION in a web page, 2026-12-19T03:30:00Z
//   # starts on the screen タイトル; every input with its time, ...
//   click 4920 3960  # ＳＴＡＲＴ on the title: a fresh course
//   wait 120 / move 360 6000 / ...
//
// The best of the player's won runs is the best, by the desktop's rule (beats()) and in
// its best-run form; a run a scenario played is not the player's and never is. A run is
// only noted as it ends; it is kept, and the page told, once its end screen is drawn.
class PageRuns {
 public:
  struct Options {
    std::string version;                       // of the game, for the opening lines
    std::function<std::string()> now;          // UTC, ISO 8601
    std::function<bool()> scripted;            // a scenario plays the game's input now
    // Runs a task once the host has drawn what is on view (HostCore::afterNextPaint);
    // without it, settle() is the owner's to call.
    std::function<void(std::function<void()>)> afterDrawn;
  };
  struct Run {
    std::string text;                          // the run file
    std::string endedOn;                       // the screen that took over from the course
    std::optional<std::int32_t> clearSeconds;  // a won run's clear time
    bool players = true;                       // played by the player from its start
  };
  // Told of each run as it ends, and of each new best.
  struct Listener {
    std::function<void(const Run&)> runEnded;
    std::function<void(const BestRun&)> bestChanged;
  };

  PageRuns(Options options, Listener listener);
  ~PageRuns();
  PageRuns(const PageRuns&) = delete;
  PageRuns& operator=(const PageRuns&) = delete;

  // Watch `program`'s runs from now on (a fresh program of the page); nothing before.
  void watch(Program& program);
  void unwatch();

  const std::vector<Run>& runs() const { return runs_; }
  const std::optional<BestRun>& best() const { return best_; }
  // The best kept before (the page's storage): taken when it is a best run that plays to
  // the clear time it names; otherwise why not, and the best stays as it is.
  std::optional<std::string> restoreBest(std::string text);

  // Takes in the runs that ended since the last time: each kept, the best by the rule.
  void settle();

 private:
  Options options_;
  Listener listener_;
  CourseRuns course_;
  std::vector<Run> runs_;
  std::optional<BestRun> best_;
  std::shared_ptr<PageRuns*> self_ = std::make_shared<PageRuns*>(this);
};

// A run raced as a ghost in the page: on the course, where the raced run's pointer was at
// the same time since its own S mark as the player's since theirs.
class PageRace : public rt::Observer {
 public:
  explicit PageRace(GhostTrack track) : track_(std::move(track)) {}
  ~PageRace() override;
  PageRace(const PageRace&) = delete;
  PageRace& operator=(const PageRace&) = delete;

  void watch(Program& program);
  void unwatch();

  // Where the ghost is at the game's time `now`, while the course is on view.
  std::optional<GhostTrack::Place> at(std::int64_t now);

  void input(const rt::Input& input) override;
  void tick(const rt::Control& timer, std::int64_t t) override;
  void shown(const rt::Form& form, std::int64_t t) override;

 private:
  GhostTrack track_;
  RaceStart race_;
  Program* program_ = nullptr;
};

// A run file read for the page, checked once on the headless driver: its timeline and its
// ghost's track (the error is the driver's line for it).
std::variant<CheckedRun, std::string> readRun(std::string_view text, const std::string& source);

// The timeline as the web host's scripted inputs.
std::vector<rt::web::WebHost::ScriptedInput> scriptedInputs(const ReplayScript& script);

}  // namespace sorori::web
