#include "app/runs/run_reader.h"

#include <istream>
#include <sstream>
#include <utility>

#include "app/program.h"
#include "app/runs/run_format.h"
#include "runtime/form.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"

namespace sorori {

std::optional<ReplayStep> Timeline::take(const scenario::Command& c) {
  if (c.verb == scenario::Verb::Tick || c.verb == scenario::Verb::Wait) {
    t_ += c.spanMs();
    return std::nullopt;
  }
  if (c.verb == scenario::Verb::Dump) return std::nullopt;
  return ReplayStep{t_, c};
}

ReplayScript timeline(const std::vector<scenario::Command>& commands) {
  ReplayScript script;
  Timeline time;
  for (const scenario::Command& c : commands) {
    if (auto step = time.take(c)) script.steps.push_back(*step);
  }
  script.end = time.now();
  return script;
}

namespace {

// Everything one pass learns as the program plays the file: each screen that comes on
// view, each input, the end of the program. It only looks.
class Watch : public rt::Host, public rt::Observer {
 public:
  Watch(CheckedRun& run, bool track) : run_(run), track_(track) {}

  void attach(Program& program) {
    program_ = &program;
    program.runtime().observe(*this);
  }
  void detach() {
    if (program_) program_->runtime().unobserve(*this);
  }

  // Host
  void formShown(rt::Form& form) override {
    if (!program_) return;  // the title, as the program starts
    const std::int64_t now = program_->runtime().now();
    if (onCourse_) {
      onCourse_ = false;
      RunSummary& run = run_.summary.runs.back();
      run.end = RunSummary::End::Screen;
      run.screen = form.name();
      run.endedAt = now;
      if (form.name() == kClearScreen) run.clearSeconds = program_->module1().ElapsedSeconds;
      if (racing()) {
        passes();
        run_.lengthMs = now - *run_.startedAt;
        run_.clearSeconds = run.clearSeconds;
        over_ = true;
        chain_.clear();
      }
    }
    if (form.name() == kCourseScreen) {
      RunSummary run;
      run.startedAt = now;
      run_.summary.runs.push_back(run);
      onCourse_ = true;
    }
  }

  // The course goes: its flags with it, read one last time.
  void formUnloaded(rt::Form& form) override {
    if (form.name() != kCourseScreen || chain_.empty()) return;
    if (racing()) passes();
    chain_.clear();
  }

  void programEnded() override {
    if (!onCourse_) return;
    onCourse_ = false;
    RunSummary& run = run_.summary.runs.back();
    run.end = RunSummary::End::Closed;
    run.endedAt = program_->runtime().now();
    if (racing()) {
      run_.lengthMs = run.endedAt - *run_.startedAt;
      over_ = true;
      chain_.clear();
    }
  }

  // Observer
  void input(const rt::Input& input) override {
    ScenarioSummary& summary = run_.summary;
    if (summary.inputs++ == 0) summary.firstInput = input.t;
    summary.lastInput = input.t;
    if (input.kind == rt::Input::Kind::Move || input.kind == rt::Input::Kind::Leave) {
      ++moves_;
      lastMove_ = input.t;
      if (track_ && !over_) {
        const bool left = input.kind == rt::Input::Kind::Leave;
        places_.push_back({input.t, left ? -1 : input.x, left ? -1 : input.y});
      }
    }
    if (!onCourse_) return;
    RunSummary& run = summary.runs.back();
    if (run.inputs++ == 0) run.firstInput = input.t;
    run.lastInput = input.t;
  }

  // After each command: a run is on from the move that passed the S mark, once the
  // course's clock runs. Only the S mark starts it, and only a mouse report reaches it.
  void commandDone(std::int64_t movesBefore) {
    if (racing()) {
      passes();
      return;
    }
    if (run_.startedAt || !onCourse_ || moves_ == movesBefore) return;
    const rt::Form* f = program_->runtime().currentForm();
    if (!f || !f->control(legend::kClock).Enabled.get()) return;
    run_.startedAt = lastMove_;
    if (track_) places_.erase(places_.begin(), places_.end() - 1);
    // The chain's flags, Pass1 to Pass12, on the course that is on.
    for (std::size_t k = 1; k <= legend::kCheckpoints.size(); ++k) {
      for (const rt::Variable& v : f->variables()) {
        if (v.name == "Pass" + std::to_string(k)) chain_.push_back(&v);
      }
    }
  }
  std::int64_t moves() const { return moves_; }
  // The S mark's time while the first run past it is on.
  std::optional<std::int64_t> racingSince() const { return racing() ? run_.startedAt : std::nullopt; }

  void finish() {
    const rt::Runtime& runtime = program_->runtime();
    ScenarioSummary& summary = run_.summary;
    summary.endedAt = runtime.now();
    const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
    summary.lastScreen = f ? f->name() : "";
    if (onCourse_) summary.runs.back().endedAt = runtime.now();
    if (racing()) run_.lengthMs = runtime.now() - *run_.startedAt;
    if (!run_.startedAt || !track_) return;
    for (GhostTrack::Place& p : places_) p.t -= *run_.startedAt;
    run_.ghost = GhostTrack(std::move(places_));
  }

 private:
  // The first run past its S mark is on.
  bool racing() const { return run_.startedAt && !over_; }

  // The checkpoints passed since the last look, in chain order, at the last move.
  void passes() {
    while (run_.checkpoints.size() < chain_.size() && chain_[run_.checkpoints.size()]->read() == 1) {
      run_.checkpoints.push_back(lastMove_ - *run_.startedAt);
    }
  }

  CheckedRun& run_;
  bool track_;
  Program* program_ = nullptr;
  bool onCourse_ = false;  // a run is on: the last run begun has not ended
  bool over_ = false;      // the first run past its S mark has ended
  std::int64_t moves_ = 0, lastMove_ = 0;
  std::vector<GhostTrack::Place> places_;
  std::vector<const rt::Variable*> chain_;  // the course's, while the first run is on
};

}  // namespace

std::variant<CheckedRun, scenario::Fault> checkRun(std::istream& in, const std::string& source, RunCheck keep) {
  CheckedRun run;
  Watch watch(run, keep.ghost);
  Program program(watch);
  program.start();
  watch.attach(program);
  scenario::Reader reader(in, source);
  Timeline time;
  bool opened = false;
  for (;;) {
    auto next = reader.next();
    if (!opened) {
      // The opening lines are all read by now: a file of a later format is not played.
      opened = true;
      run.opening = reader.opening();
      for (const scenario::Reader::Comment& line : run.opening) {
        const std::optional<int> format = formatOf(line.text);
        if (!format) continue;
        if (*format > kRunFormat) {
          watch.detach();
          return scenario::Fault{line.line, "a run file of format " + std::to_string(*format) +
                                                ", which a later sorori-maze writes; this one reads format " +
                                                std::to_string(kRunFormat) + " and earlier"};
        }
        run.format = *format;
        break;
      }
    }
    if (auto* f = std::get_if<scenario::Fault>(&next)) {
      watch.detach();
      return std::move(*f);
    }
    const auto* c = std::get_if<scenario::Command>(&next);
    if (!c) break;
    const std::int64_t moves = watch.moves();
    if (keep.observer) keep.observer->before(*c, program, watch.racingSince());
    if (auto f = scenario::carryOut(program.runtime(), *c)) {
      watch.detach();
      return std::move(*f);
    }
    watch.commandDone(moves);
    if (keep.observer) keep.observer->after(*c, program, watch.racingSince());
    if (auto step = time.take(*c); step && keep.timeline) run.timeline.steps.push_back(std::move(*step));
  }
  watch.detach();
  watch.finish();
  run.timeline.end = time.now();
  return run;
}

std::variant<CheckedRun, scenario::Fault> checkRun(std::string_view text, const std::string& source, RunCheck keep) {
  std::istringstream in{std::string(text)};
  return checkRun(in, source, keep);
}

namespace {

std::string inputs(std::int64_t n, std::int64_t first, std::int64_t last) {
  if (n == 0) return "no inputs";
  return std::to_string(n) + (n == 1 ? " input" : " inputs") + " over " + std::to_string(last - first) + " ms";
}

}  // namespace

std::string describe(const RunSummary& run, int number) {
  std::string s = "run " + std::to_string(number) + ": ";
  switch (run.end) {
    case RunSummary::End::Screen: s += "ended on " + run.screen; break;
    case RunSummary::End::Closed: s += "ended with the program (the window was closed)"; break;
    case RunSummary::End::Unfinished: s += "unfinished: the scenario ends on the course"; break;
  }
  s += " at " + std::to_string(run.endedAt) + " ms";
  if (run.clearSeconds) s += ", clear time " + std::to_string(*run.clearSeconds) + " s";
  return s + ", " + inputs(run.inputs, run.firstInput, run.lastInput);
}

std::string describe(const ScenarioSummary& summary) {
  std::string s;
  int n = 0;
  for (const RunSummary& run : summary.runs) s += describe(run, ++n) + "\n";
  if (n > 0) return s;
  const std::string where = summary.lastScreen.empty() ? "with the program ended" : "on " + summary.lastScreen;
  return "no run: the course never comes on view; the scenario ends " + where + " at " +
         std::to_string(summary.endedAt) + " ms, " + inputs(summary.inputs, summary.firstInput, summary.lastInput) +
         "\n";
}

}  // namespace sorori
