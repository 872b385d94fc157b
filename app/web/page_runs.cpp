/*
 * Collects the ended runs of the page's game as replayable texts, keeps the best of them, and lets
 * a kept run be raced as a ghost. Ended runs wait in course_ until settle() moves them into runs_
 * and best_ and tells the listener; the drawn-screen hook and unwatch(), and so the destructor,
 * all lead there. PageRace observes one program's runtime at a time and feeds what it sees to
 * race_, from which at() works out the ghost's place.
 */
#include "app/web/page_runs.h"

#include <utility>

#include "frame/screen_flow.h"
#include "script/scenario.h"

namespace sorori::web {

PageRuns::PageRuns(Options options, Listener listener)
    : options_(std::move(options)), listener_(std::move(listener)), course_(options_.scripted) {
  if (options_.afterDrawn) {
    // A task the host still holds once these runs are gone does nothing.
    course_.ended = [this] {
      options_.afterDrawn([alive = std::weak_ptr<PageRuns*>(self_)] {
        if (auto runs = alive.lock()) (*runs)->settle();
      });
    };
  }
}

PageRuns::~PageRuns() { unwatch(); }

void PageRuns::watch(Program& program) { course_.watch(program); }

void PageRuns::unwatch() {
  // Comes first so that a run whose end screen was not yet drawn is still kept and reported.
  settle();
  course_.unwatch();
}

void PageRuns::settle() {
  for (CourseRuns::Ended& ended : course_.take()) {
    Run run;
    run.endedOn = ended.endedOn;
    run.players = ended.players;
    run.clearSeconds = ended.clearSeconds;
    const std::string date = options_.now ? options_.now() : std::string();
    run.text = recordedRunText(options_.version, date, ended.lines);
    std::optional<BestRun> best;
    if (run.clearSeconds && run.players) {
      // Kept only if it plays back to the same clear time from a fresh game, and only if
      // it beats the one kept.
      auto won = wonRun(ended, options_.version, date);
      if (auto* b = std::get_if<BestRun>(&won); b && (!best_ || beats(*b, *best_))) best = std::move(*b);
    }
    runs_.push_back(std::move(run));
    // Moving from an optional leaves it engaged, so `best` still tells below whether this run won.
    // Both stores are updated before the listener hears of it.
    if (best) best_ = std::move(best);
    if (listener_.runEnded) listener_.runEnded(runs_.back());
    if (best && listener_.bestChanged) listener_.bestChanged(*best_);
  }
}

std::optional<std::string> PageRuns::restoreBest(std::string text) {
  auto read = bestRunOfText(std::move(text));
  if (auto* bad = std::get_if<UnusableBestRun>(&read)) return bad->why;
  BestRun& run = std::get<BestRun>(read);
  // A valid run that does not beat the present best is dropped without an error, and bestChanged
  // is not called here.
  if (!best_ || beats(run, *best_)) best_ = std::move(run);
  return std::nullopt;
}

PageRace::~PageRace() { unwatch(); }

void PageRace::watch(Program& program) {
  unwatch();
  program_ = &program;
  program_->runtime().observe(*this);
  race_ = RaceStart();
  // This form came on view before observing began, so no shown() call will report it.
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

std::variant<CheckedRun, std::string> readRun(std::string_view text, const std::string& source) {
  auto run = checkRun(text, source, {.timeline = true, .ghost = true});
  if (auto* fault = std::get_if<scenario::Fault>(&run)) return fault->describe();
  return std::get<CheckedRun>(std::move(run));
}

std::vector<rt::web::WebHost::ScriptedInput> scriptedInputs(const ReplayScript& script) {
  std::vector<rt::web::WebHost::ScriptedInput> inputs;
  inputs.reserve(script.steps.size());
  for (const ReplayScript::Step& step : script.steps) {
    // The command is copied into the closure, so the inputs may outlive `script`.
    inputs.push_back({step.t, [c = step.command](rt::Runtime& runtime) { scenario::carryOut(runtime, c); }});
  }
  return inputs;
}

}  // namespace sorori::web
