#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sorori {

// The player's best run: the fastest won run, kept as a scenario that plays it again from
// a fresh game. Its opening lines say what it is:
//
//   # ソロリメイズ: the best run, kept by sorori-maze VERSION
//   # best: 9 s, set 2026-12-19T02:45:00Z
//   click 4920 3960    (ＳＴＡＲＴ on the title: a fresh course)
//   wait ... / move ... / press / release ...   (the run, at its own times from the
//                                                 course coming on view)
//
// so that `sorori-script --summary best.scn` names its clear time, and `--replay` and
// `--ghost` play it.
struct BestRun {
  std::int32_t seconds = 0;  // the clear time
  std::string setAt;         // when it was won: UTC, ISO 8601
  std::string text;          // the whole scenario
};

// Why a run's text cannot be used as the best run.
struct UnusableBestRun {
  std::string why;  // one line, without the file's name
};

// `text` read as a best run: it counts only when its opening lines say what it is and it
// plays, from a fresh game, to the clear screen with the clear time they name.
std::variant<BestRun, UnusableBestRun> bestRunOfText(std::string text);

// The clear time that `text`, played on a fresh headless game, reaches the clear screen
// with on its first run, if it does (and every line of it is one the driver takes).
std::optional<std::int32_t> replayedClearTime(std::string_view text);

// The scenario of a won run: the opening lines, the click on ＳＴＡＲＴ, then `runLines`
// (the run's inputs as ScenarioLines wrote them, from the course coming on view).
std::string bestRunText(std::string_view version, std::int32_t seconds, std::string_view setAt,
                        std::string_view runLines);

// The line that clicks "ＳＴＡＲＴ" on a fresh game's title, as the title lays it out: the
// first line of a run played from a fresh game.
std::string startClickLine();

}  // namespace sorori
