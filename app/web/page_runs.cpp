/*
 * Follows a program through its runtime's observer calls, to record each course run as a run file
 * and to place a raced ghost. In the recorder, the course coming on view opens a recording, inputs
 * add lines, and the next other screen closes it, stores the run and tells the listener. Both
 * observers hold a plain pointer to the program they watch, so they must be unwatched or destroyed
 * before it goes.
 */
#include "app/web/page_runs.h"

#include <sstream>
#include <utility>

#include "frame/screen_flow.h"
#include "script/scenario.h"

namespace sorori::web {

PageRuns::PageRuns(Options options, Listener listener)
    : options_(std::move(options)), listener_(std::move(listener)), startClick_(startClickLine()) {}

PageRuns::~PageRuns() { unwatch(); }

void PageRuns::watch(Program& program) {
  unwatch();
  program_ = &program;
  program_->runtime().observe(*this);
}

void PageRuns::unwatch() {
  if (program_) program_->runtime().unobserve(*this);
  program_ = nullptr;
  // A run still open is dropped unstored; finished runs and the best stay.
  lines_.reset();
  run_.clear();
}

void PageRuns::input(const rt::Input& input) {
  if (lines_) run_ += lines_->lines(input);
}

void PageRuns::shown(const rt::Form& form, std::int64_t t) {
  if (form.name() == kCourseScreen) {
    // Every entry is a fresh course: the run is recorded from here, at times from here.
    lines_.emplace(t);
    run_.clear();
    // Asked once at entry, so a run whose scripted inputs end midway still does not count as the
    // player's.
    players_ = !(options_.scripted && options_.scripted());
    return;
  }
  if (!lines_ || !program_) return;
  // With the recording closed here, a further screen change returns above and the run is stored
  // once.
  lines_.reset();
  Run run;
  run.endedOn = form.name();
  run.players = players_;
  const std::string date = options_.now ? options_.now() : std::string();
  run.text = ScenarioLines::header(options_.version, date, kTitleScreen) + startClick_ + run_;
  std::optional<BestRun> best;
  if (form.name() == kClearScreen) {
    run.clearSeconds = program_->module1().ElapsedSeconds;
    if (run.players) {
      BestRun won{*run.clearSeconds, date, bestRunText(options_.version, *run.clearSeconds, date, run_)};
      // Kept only if it plays back to the same clear time from a fresh game, and only if
      // faster than the one kept (a tie keeps the older).
      if ((!best_ || won.seconds < best_->seconds) && replayedClearTime(won.text) == won.seconds) {
        best = std::move(won);
      }
    }
  }
  run_.clear();
  runs_.push_back(std::move(run));
  // Moving from an optional leaves it engaged, so `best` still tells the listener check below that
  // there is a new best.
  if (best) best_ = std::move(best);
  if (listener_.runEnded) listener_.runEnded(runs_.back());
  if (best && listener_.bestChanged) listener_.bestChanged(*best_);
}

std::optional<std::string> PageRuns::restoreBest(std::string text) {
  auto read = bestRunOfText(std::move(text));
  if (auto* bad = std::get_if<UnusableBestRun>(&read)) return bad->why;
  BestRun& run = std::get<BestRun>(read);
  // A run that is no faster is still accepted without an error, but leaves the best as it is.
  if (!best_ || run.seconds < best_->seconds) best_ = std::move(run);
  return std::nullopt;
}

PageRace::~PageRace() { unwatch(); }

void PageRace::watch(Program& program) {
  unwatch();
  program_ = &program;
  program_->runtime().observe(*this);
  race_ = RaceStart();
  // A form already on view was shown before this observer was added, so it is passed on here.
  if (const rt::Form* f = program_->runtime().currentForm()) race_.shown(*f);
}

void PageRace::unwatch() {
  if (program_) program_->runtime().unobserve(*this);
  program_ = nullptr;
  race_ = RaceStart();
}

std::optional<GhostTrack::Place> PageRace::at(std::int64_t now) {
  if (!program_ || !race_.onCourse()) return std::nullopt;
  return race_.ghostAt(track_, program_->runtime(), now);
}

void PageRace::input(const rt::Input& input) {
  if (program_) race_.input(program_->runtime(), input.t);
}

void PageRace::tick(const rt::Control&, std::int64_t) {
  if (program_) race_.tick(program_->runtime());
}

void PageRace::shown(const rt::Form& form, std::int64_t) { race_.shown(form); }

std::variant<ReplayScript, std::string> readRun(std::string_view text, const std::string& source) {
  std::istringstream in{std::string(text)};
  return readReplay(in, source);
}

std::vector<rt::web::WebHost::ScriptedInput> scriptedInputs(const ReplayScript& script) {
  std::vector<rt::web::WebHost::ScriptedInput> inputs;
  inputs.reserve(script.steps.size());
  for (const ReplayScript::Step& step : script.steps) {
    // Each closure holds its own copy of the command, so the inputs outlive `script`.
    inputs.push_back({step.t, [c = step.command](rt::Runtime& runtime) { scenario::carryOut(runtime, c); }});
  }
  return inputs;
}

}  // namespace sorori::web
