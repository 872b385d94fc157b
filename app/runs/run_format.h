#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/runtime.h"
#include "script/reader.h"

namespace sorori {

// A run file is a sorori-script scenario that plays a game again: comment lines that say
// what it is, then every input at its logical time. The game writes three kinds, all in
// this form and all read by one reader (app/runs/run_reader.h):
//
//   a recording (--record; the page's runs)
//     # ソロリメイズ recording: sorori-maze VERSION, DATE
//     # run file format 1
//     # starts on the screen タイトル; every input with its time, ...
//     (the inputs from the start of the game)
//
//   the best run (app/best; the page's best)
//     # ソロリメイズ: the best run, kept by sorori-maze VERSION
//     # run file format 1
//     # best: 9 s, set 2026-12-19T02:45:00Z
//     # From a fresh game: ...
//     click 4920 3960  # ＳＴＡＲＴ on the title: a fresh course
//     (the run, at its own times from the course coming on view)
//
// The format line is a comment, so the scenario language and every player of it take the
// file as it is; a file without one is of format 0, the form written before formats were
// named, and reads the same. A file of a later format than kRunFormat is refused.
inline constexpr int kRunFormat = 1;

// "# run file format 1\n".
std::string formatLine(int format = kRunFormat);
// The format an opening comment line names, if it is a format line.
std::optional<int> formatOf(std::string_view line);

// Writes the inputs a runtime receives as the lines of a scenario, so that the driver
// replays them to the same game: before each input a `wait` of the exact milliseconds
// since the one before (none when they share an instant; several when one would span more
// than a `wait` may), then one command, written as the language's syntax has it.
//
//   Move      move X Y
//   Leave     move -1 -1    (a point outside the client area: the cursor has left)
//   Press     press         (at the cursor: a click is a move, a press and a release)
//   Release   release
//   Resize    resize W H    (the outer size, twips)
//   Close     close
class ScenarioLines {
 public:
  // Times are counted from `start`, the runtime's time when the recording begins.
  explicit ScenarioLines(std::int64_t start) : last_(start) {}

  // The comment lines that open a recording: who made it, when, its format, and where it
  // starts.
  static std::string header(std::string_view version, std::string_view date, std::string_view startScreen);

  // The lines for one input: its wait, then its command, each ending in a line feed.
  std::string lines(const rt::Input& input);

  // The runtime's time of the last input written (the start, before any).
  std::int64_t last() const { return last_; }

 private:
  std::int64_t last_;
};

// The present time as a run file's opening lines write it: UTC, ISO 8601.
std::string utcNow();

// The line that clicks "ＳＴＡＲＴ" on a fresh game's title, as the title lays it out: the
// first line of a run played from a fresh game.
std::string startClickLine();

// A won run as a best run file: the opening lines, the click on ＳＴＡＲＴ, then `runLines`
// (the run's inputs as ScenarioLines wrote them, from the course coming on view).
std::string bestRunText(std::string_view version, std::int32_t seconds, std::string_view setAt,
                        std::string_view runLines);

// A run of the page as a recording from a fresh game: the opening lines, the click on
// ＳＴＡＲＴ, then `runLines`.
std::string recordedRunText(std::string_view version, std::string_view date, std::string_view runLines);

// What the opening lines of a best run say: its clear time and when it was set.
struct BestOpening {
  std::int32_t seconds = 0;
  std::string setAt;
};
// The opening lines read as a best run's; why not, when they are not one.
std::variant<BestOpening, std::string> bestOpening(const std::vector<scenario::Reader::Comment>& opening);

}  // namespace sorori
