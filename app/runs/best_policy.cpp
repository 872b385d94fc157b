/*
 * Turns a finished course into a candidate for the best run and ranks candidates. The observer
 * writes inputs down as run-file lines from the moment the course is shown until another screen
 * replaces it, then queues the result for its owner. From there a won run is built into a whole
 * run file and played back through the checker, so the clear time is confirmed by replay before it
 * is accepted.
 */
#include "app/runs/best_policy.h"

#include <utility>

#include "frame/screen_flow.h"

namespace sorori {

std::variant<BestRun, UnusableBestRun> bestRunOf(const CheckedRun& checked, std::string text) {
  auto opening = bestOpening(checked.opening);
  if (auto* why = std::get_if<std::string>(&opening)) return UnusableBestRun{std::move(*why)};
  const BestOpening& best = std::get<BestOpening>(opening);
  if (!checked.clearSeconds || !checked.lengthMs) return UnusableBestRun{"does not play to the clear screen"};
  if (*checked.clearSeconds != best.seconds) {
    return UnusableBestRun{"plays to a clear time of " + std::to_string(*checked.clearSeconds) + " s, not the " +
                           std::to_string(best.seconds) + " s it names"};
  }
  return BestRun{best.seconds, *checked.lengthMs, best.setAt, std::move(text)};
}

std::variant<BestRun, UnusableBestRun> bestRunOfText(std::string text) {
  auto checked = checkRun(std::string_view(text), "the best run");
  if (std::holds_alternative<scenario::Fault>(checked)) return UnusableBestRun{"does not play to the clear screen"};
  return bestRunOf(std::get<CheckedRun>(checked), std::move(text));
}

// Strict on both counts, so a full tie returns false: at 41 s each, 41200 ms beats 41900 ms, but
// not another 41200 ms.
bool beats(const BestRun& run, const BestRun& kept) {
  if (run.seconds != kept.seconds) return run.seconds < kept.seconds;
  return run.lengthMs < kept.lengthMs;
}

CourseRuns::~CourseRuns() { unwatch(); }

void CourseRuns::watch(Program& program) {
  unwatch();
  program_ = &program;
  program_->runtime().observe(*this);
}

// Drops a run still in progress, but runs already ended stay queued for take(). Calling it again
// does nothing more.
void CourseRuns::unwatch() {
  if (program_) program_->runtime().unobserve(*this);
  program_ = nullptr;
  lines_.reset();
  run_.clear();
}

void CourseRuns::input(const rt::Input& input) {
  if (lines_) run_ += lines_->lines(input);
}

void CourseRuns::shown(const rt::Form& form, std::int64_t t) {
  if (form.name() == kCourseScreen) {
    // Every entry is a fresh course: the run is recorded from here, at times from here.
    lines_.emplace(t);
    run_.clear();
    // Without a `scripted_` callback the run counts as the player's.
    players_ = !(scripted_ && scripted_());
    return;
  }
  // Without a course being recorded, a change between other screens ends no run.
  if (!lines_ || !program_) return;
  lines_.reset();
  Ended run{std::exchange(run_, {}), std::string(form.name()), std::nullopt, players_};
  if (form.name() == kClearScreen) run.clearSeconds = program_->module1().ElapsedSeconds;
  ended_.push_back(std::move(run));
  if (ended) ended();
}

std::variant<BestRun, UnusableBestRun> wonRun(const CourseRuns::Ended& run, std::string_view version,
                                              std::string setAt) {
  if (!run.clearSeconds) return UnusableBestRun{"is no won run"};
  auto best = bestRunOfText(bestRunText(version, *run.clearSeconds, setAt, run.lines));
  if (std::holds_alternative<UnusableBestRun>(best)) {
    return UnusableBestRun{"does not play back to its clear time"};
  }
  return best;
}

}  // namespace sorori
