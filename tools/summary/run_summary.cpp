/*
 * Replays a scenario on a headless program and reduces what happened to text, with one line per
 * stay on the course screen. Commands are read and carried out one at a time, while callbacks from
 * the runtime open, update and close run records in a shared summary. The first fault ends the
 * replay and is returned in place of the summary. The command entry point turns either result into
 * output and an exit status.
 */
#include "tools/summary/run_summary.h"

#include <istream>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"
#include "script/reader.h"

namespace sorori {

namespace {

// Sees every screen come on view and every input, at the program's time.
class Watcher : public rt::Host, public rt::Observer {
 public:
  // Called after the program has started, so the null `program_` until then marks the opening
  // screen, which formShown skips.
  void attach(Program& program) {
    program_ = &program;
    program.runtime().observe(*this);
  }

  void formShown(rt::Form& form) override {
    if (!program_) return;  // the title, as the program starts
    const std::int64_t now = program_->runtime().now();
    // Closing the old run comes before opening a new one. If the course is shown again during a
    // run, the first run ends with the course as its screen and a second begins at the same time;
    // in the reverse order the new run would be closed at once.
    if (onCourse_) {
      onCourse_ = false;
      RunSummary& run = summary_.runs.back();
      run.end = RunSummary::End::Screen;
      run.screen = form.name();
      run.endedAt = now;
      if (form.name() == kClearScreen) run.clearSeconds = program_->module1().ElapsedSeconds;
    }
    if (form.name() == kCourseScreen) {
      RunSummary run;
      run.startedAt = now;
      summary_.runs.push_back(run);
      onCourse_ = true;
    }
  }

  void programEnded() override {
    if (!onCourse_) return;
    onCourse_ = false;
    RunSummary& run = summary_.runs.back();
    run.end = RunSummary::End::Closed;
    run.endedAt = program_->runtime().now();
  }

  void input(const rt::Input& input) override {
    // The old count is tested, so only the first input sets the start time. Inputs at 100, 250 and
    // 400 ms give a count of 3 and a span of 300 ms.
    if (summary_.inputs++ == 0) summary_.firstInput = input.t;
    summary_.lastInput = input.t;
    if (!onCourse_) return;
    RunSummary& run = summary_.runs.back();
    if (run.inputs++ == 0) run.firstInput = input.t;
    run.lastInput = input.t;
  }

  ScenarioSummary finish() {
    const rt::Runtime& runtime = program_->runtime();
    summary_.endedAt = runtime.now();
    const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
    summary_.lastScreen = f ? f->name() : "";
    // A run still open keeps its default end, Unfinished, and gets only a time here.
    if (onCourse_) summary_.runs.back().endedAt = runtime.now();
    return summary_;
  }

 private:
  Program* program_ = nullptr;
  bool onCourse_ = false;  // a run is on: the last run begun has not ended
  ScenarioSummary summary_;
};

std::string inputs(std::int64_t n, std::int64_t first, std::int64_t last) {
  if (n == 0) return "no inputs";
  return std::to_string(n) + (n == 1 ? " input" : " inputs") + " over " + std::to_string(last - first) + " ms";
}

}  // namespace

std::variant<ScenarioSummary, scenario::Fault> summarize(std::istream& in, std::string source) {
  // Declared before the program, which is built on it, so it is destroyed later, on the early
  // fault returns too.
  Watcher watcher;
  Program program(watcher);
  program.start();
  watcher.attach(program);
  scenario::Reader reader(in, std::move(source));
  for (;;) {
    auto next = reader.next();
    if (auto* f = std::get_if<scenario::Fault>(&next)) return std::move(*f);
    const auto* c = std::get_if<scenario::Command>(&next);
    if (!c) break;
    if (auto f = scenario::carryOut(program.runtime(), *c)) return std::move(*f);
  }
  program.runtime().unobserve(watcher);
  return watcher.finish();
}

std::string describe(const RunSummary& run, int number) {
  std::string s = "run " + std::to_string(number) + ": ";
  switch (run.end) {
    case RunSummary::End::Screen: s += "ended on " + run.screen; break;
    case RunSummary::End::Closed: s += "ended with the program (the window was closed)"; break;
    case RunSummary::End::Unfinished: s += "unfinished: the scenario ends on the course"; break;
  }
  // This is the program's time at the end, not the run's length: a run from 1200 to 10360 ms
  // prints 10360.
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

#include <unistd.h>

#include <ostream>
#include <string>

#include "script/fd_streams.h"
#include "script/open_file.h"
#include "script/text.h"

namespace sorori {

int summaryCommand(const char* path, std::ostream& out, std::ostream& err) {
  const std::string_view p = path;
  int fd = STDIN_FILENO;
  std::string source = "standard input";
  if (p != "-") {
    source = scenario::shownName(p);
    std::string why;
    fd = openFileForReading(path, why);
    if (fd < 0) {
      err << "sorori-script: cannot open " << source << ": " << why << '\n';
      return 2;
    }
  }
  FdInput buf(fd);
  std::istream in(&buf);
  auto result = summarize(in, source);
  // Both outcomes pass through here, after reading is over; standard input was not opened here and
  // stays open.
  if (fd != STDIN_FILENO) ::close(fd);
  if (const auto* f = std::get_if<scenario::Fault>(&result)) {
    err << "sorori-script: " << f->describe() << '\n';
    return 2;
  }
  // The flush brings out a buffered write error before the stream is tested.
  out << describe(std::get<ScenarioSummary>(result)) << std::flush;
  if (!out) {
    err << "sorori-script: cannot write the summary\n";
    return 3;
  }
  return 0;
}

}  // namespace sorori
