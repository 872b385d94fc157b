#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/runs/ghost_track.h"
#include "script/reader.h"
#include "script/scenario.h"

namespace sorori {

class Program;

// One input of a scenario to play into a window, at the program time it runs at.
struct ReplayStep {
  std::int64_t t;
  scenario::Command command;  // move, press, release, click, resize or close
  friend bool operator==(const ReplayStep&, const ReplayStep&) = default;
};

// A scenario's inputs held whole, each at the program time it runs at.
struct ReplayScript {
  using Step = ReplayStep;
  std::vector<Step> steps;
  std::int64_t end = 0;  // the program time at the end of the scenario
};

// Where the commands of a scenario stand in program time, from 0: a tick or a wait moves
// the time on, a dump is dropped, anything else is an input at the time reached.
class Timeline {
 public:
  // The input `c` is, at its time; nothing for a tick, a wait or a dump.
  std::optional<ReplayStep> take(const scenario::Command& c);
  // The program time reached so far.
  std::int64_t now() const { return t_; }

 private:
  std::int64_t t_ = 0;
};

// The timeline of an already read scenario, from program time 0.
ReplayScript timeline(const std::vector<scenario::Command>& commands);

// One run of a scenario: from a fresh course coming on view to the screen that took over
// from it (or the end of the program, or of the scenario).
struct RunSummary {
  enum class End {
    Screen,      // another screen took over: `screen`
    Closed,      // the program ended on the course (its window was closed)
    Unfinished,  // the scenario ends with the course still on view
  };
  End end = End::Unfinished;
  std::string screen;                 // End::Screen: the screen's runtime name
  std::int64_t startedAt = 0;         // ms of the program's time
  std::int64_t endedAt = 0;
  std::optional<std::int32_t> clearSeconds;  // the clear time, for a won run
  std::int64_t inputs = 0;            // inputs the runtime took while the run was on view
  std::int64_t firstInput = 0, lastInput = 0;  // their times (when there are any)
};

// What a whole scenario did: its runs in order, and the program as a whole.
struct ScenarioSummary {
  std::vector<RunSummary> runs;
  std::int64_t inputs = 0;
  std::int64_t firstInput = 0, lastInput = 0;
  std::int64_t endedAt = 0;   // the program's time at the end of the scenario
  std::string lastScreen;     // the screen on view at the end; empty when the program ended
};

// One line for a run (numbered from 1), without a line feed, e.g.
//   run 1: ended on ゲームクリア at 10360 ms, clear time 9 s, 251 inputs over 9152 ms
std::string describe(const RunSummary& run, int number);
// The lines for a whole scenario: one per run, or one saying it has no run.
std::string describe(const ScenarioSummary& summary);

// What a run file's one pass on the headless driver gives.
struct CheckedRun {
  int format = 0;  // the format its opening lines name; 0 for a file written before formats
  std::vector<scenario::Reader::Comment> opening;  // its opening comment lines
  // Its inputs at their times (held only when asked for: see RunCheck); the end always.
  ReplayScript timeline;
  ScenarioSummary summary;
  // The first run that passes the S mark: when it did, in program time; its clear time if
  // it won; and its length, from the S mark to the screen that took over from the course,
  // in logical milliseconds (while its course is still on view at the end, to the end).
  std::optional<std::int64_t> startedAt;
  std::optional<std::int32_t> clearSeconds;
  std::optional<std::int64_t> lengthMs;
  // The checkpoints of the chain that run passed, in course order: for each, the logical
  // ms since its S mark of the input that passed it.
  std::vector<std::int64_t> checkpoints;
  // That run's pointer from its S mark on (held only when asked for), or why there is none.
  std::variant<GhostTrack, std::string> ghost = std::string("its run never passes the S mark");
};

// Looks on as a pass plays a run file, to judge what the pass itself does not: each command
// just before the program takes it and just after. `racing` holds the S mark's program time
// while the first run past it is on, and nothing before or after it.
class PassObserver {
 public:
  virtual ~PassObserver() = default;
  virtual void before(const scenario::Command&, const Program&, std::optional<std::int64_t> /*racing*/) {}
  virtual void after(const scenario::Command&, const Program&, std::optional<std::int64_t> /*racing*/) {}
};

// What a pass keeps beyond what takes fixed memory: the inputs, the ghost's track; and who
// looks on (not owned; it outlives the pass).
struct RunCheck {
  bool timeline = false;
  bool ghost = false;
  PassObserver* observer = nullptr;
};

// Tries a run file on the headless driver line by line as it is read, holding one line at
// a time, and gathers everything above from that one pass. A fault is the one the driver
// would name first, be it in a line or in what the program does (a command after its
// end); a file of a later format than this game's is refused at its format line.
std::variant<CheckedRun, scenario::Fault> checkRun(std::istream& in, const std::string& source, RunCheck keep = {});
// The same for a run held in memory.
std::variant<CheckedRun, scenario::Fault> checkRun(std::string_view text, const std::string& source,
                                                   RunCheck keep = {});

}  // namespace sorori
