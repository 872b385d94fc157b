// The one reader of run files: a run checked once on the driver gives, from that pass, its
// timeline, its first run's S mark, clear time and length, its ghost's track and its
// summary; a file names its format in a comment line, and a later format is refused.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/runs/run_format.h"
#include "app/runs/run_reader.h"
#include "frame/screen_flow.h"
#include "script/reader.h"

namespace sorori {
namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(std::string(SORORI_SCENARIOS) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The winning run with a rest of `ms` in the left maze, where nothing moves yet.
std::string slowerWin(int ms) {
  std::string text = slurp("solver/winning_run.scn");
  const std::string at = "move 360 5400  # on Label4: checkpoint 1\n";
  return text.insert(text.find(at) + at.size(), "wait " + std::to_string(ms) + "\n");
}

CheckedRun checked(const std::string& text, RunCheck keep = {.timeline = true, .ghost = true}) {
  auto run = checkRun(std::string_view(text), "the run", keep);
  if (auto* fault = std::get_if<scenario::Fault>(&run)) ADD_FAILURE() << fault->describe();
  return std::holds_alternative<CheckedRun>(run) ? std::get<CheckedRun>(std::move(run)) : CheckedRun{};
}

TEST(RunReader, OnePassGivesTheTimelineTheClearTimeTheLengthTheTrackAndTheSummary) {
  const CheckedRun run = checked(slurp("solver/winning_run.scn"));
  // The timeline is the file's inputs at their times, as a separate read has them.
  std::istringstream in(slurp("solver/winning_run.scn"));
  auto commands = scenario::readScript(in, "the run");
  ASSERT_TRUE(std::holds_alternative<std::vector<scenario::Command>>(commands));
  const ReplayScript separate = timeline(std::get<std::vector<scenario::Command>>(commands));
  EXPECT_EQ(run.timeline.steps, separate.steps);
  EXPECT_EQ(run.timeline.end, separate.end);
  // The S mark is the move onto it; the length runs from there to the clear screen, which
  // the summary saw come on view.
  std::int64_t sMark = -1;
  for (const ReplayStep& s : run.timeline.steps) {
    if (sMark < 0 && s.command.verb == scenario::Verb::Move && s.command.x == 360 && s.command.y == 6000) sMark = s.t;
  }
  ASSERT_EQ(run.startedAt, sMark);
  ASSERT_EQ(run.summary.runs.size(), 1u);
  EXPECT_EQ(run.summary.runs[0].screen, kClearScreen);
  EXPECT_EQ(run.clearSeconds, run.summary.runs[0].clearSeconds);
  EXPECT_EQ(run.clearSeconds, 9);
  EXPECT_EQ(run.lengthMs, run.summary.runs[0].endedAt - sMark);
  EXPECT_GT(*run.lengthMs, 9000);
  EXPECT_LT(*run.lengthMs, 10000);
  // Each of the twelve checkpoints passed in order, at the move onto it.
  ASSERT_EQ(run.checkpoints.size(), 12u);
  for (std::size_t k = 1; k < run.checkpoints.size(); ++k) EXPECT_LT(run.checkpoints[k - 1], run.checkpoints[k]);
  EXPECT_LT(run.checkpoints.back(), *run.lengthMs);
  // The ghost starts on the S mark at 0.
  ASSERT_TRUE(std::holds_alternative<GhostTrack>(run.ghost));
  const GhostTrack& track = std::get<GhostTrack>(run.ghost);
  EXPECT_EQ(track.places().front(), (GhostTrack::Place{0, 360, 6000}));
  // A rest of 800 ms makes the same run 800 ms longer, on the same whole second.
  const CheckedRun slower = checked(slowerWin(800));
  EXPECT_EQ(slower.clearSeconds, 9);
  EXPECT_EQ(slower.lengthMs, *run.lengthMs + 800);
  // The rest comes after checkpoint 1: the first split is the same, the later ones 800 ms on.
  ASSERT_EQ(slower.checkpoints.size(), 12u);
  EXPECT_EQ(slower.checkpoints[0], run.checkpoints[0]);
  EXPECT_EQ(slower.checkpoints[1], run.checkpoints[1] + 800);
  // Only what is asked for is held.
  const CheckedRun bare = checked(slurp("solver/winning_run.scn"), {});
  EXPECT_TRUE(bare.timeline.steps.empty());
  EXPECT_EQ(bare.timeline.end, run.timeline.end);
  EXPECT_TRUE(std::holds_alternative<std::string>(bare.ghost));
  EXPECT_EQ(bare.lengthMs, run.lengthMs);
}

TEST(RunReader, ARunThatNeverPassesTheSMarkHasNoLengthAndNoGhost) {
  const CheckedRun run = checked("click 4920 3960\ntick 1\nmove 0 0\nwait 1000\n");
  EXPECT_FALSE(run.startedAt);
  EXPECT_FALSE(run.clearSeconds);
  EXPECT_FALSE(run.lengthMs);
  ASSERT_TRUE(std::holds_alternative<std::string>(run.ghost));
  EXPECT_EQ(std::get<std::string>(run.ghost), "its run never passes the S mark");
  EXPECT_EQ(run.summary.runs.size(), 1u);
}

TEST(RunReader, AFileNamesItsFormatAndALaterOneIsRefused) {
  const std::string run = "click 4920 3960\nwait 100\n";
  struct Row {
    const char* what;
    std::string text;
    int format;         // -1: refused
    std::string fault;  // when refused
  };
  const Row rows[] = {
      {"no format line: the form before formats", "# a run\n" + run, 0, ""},
      {"this game's format", "# a run\n" + formatLine() + run, kRunFormat, ""},
      {"an earlier format", "# a run\n" + formatLine(0) + run, 0, ""},
      {"a later format", "# a run\n" + formatLine(kRunFormat + 1) + run, -1,
       "line 2: a run file of format " + std::to_string(kRunFormat + 1) +
           ", which a later sorori-maze writes; this one reads format " + std::to_string(kRunFormat) +
           " and earlier"},
      {"a format line after the first command is only a comment", run + formatLine(kRunFormat + 1), 0, ""},
      {"not a format line", "# run file format one\n" + run, 0, ""},
  };
  for (const Row& r : rows) {
    auto read = checkRun(std::string_view(r.text), "the run");
    if (r.format < 0) {
      ASSERT_TRUE(std::holds_alternative<scenario::Fault>(read)) << r.what;
      EXPECT_EQ(std::get<scenario::Fault>(read).describe(), r.fault) << r.what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<CheckedRun>(read)) << r.what << ": " << std::get<scenario::Fault>(read).describe();
    EXPECT_EQ(std::get<CheckedRun>(read).format, r.format) << r.what;
  }
}

TEST(RunReader, TheWrittenOpeningLinesReadBack) {
  const std::string text = bestRunText("9.9\nclose", 9, "2026-12-19T00:00:00Z", "");
  auto read = checkRun(std::string_view(text), "the run");
  ASSERT_TRUE(std::holds_alternative<CheckedRun>(read));
  const CheckedRun& run = std::get<CheckedRun>(read);
  EXPECT_EQ(run.format, kRunFormat);
  auto best = bestOpening(run.opening);
  ASSERT_TRUE(std::holds_alternative<BestOpening>(best)) << std::get<std::string>(best);
  EXPECT_EQ(std::get<BestOpening>(best).seconds, 9);
  EXPECT_EQ(std::get<BestOpening>(best).setAt, "2026-12-19T00:00:00Z");
  // The version's line feed did not start a command: the run is the click alone (a move,
  // a press and a release).
  EXPECT_EQ(run.summary.runs.size(), 1u);
  EXPECT_EQ(run.summary.inputs, 3);
}

}  // namespace
}  // namespace sorori
