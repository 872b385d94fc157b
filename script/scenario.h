#pragma once

// The scenario language: one command per line, read by the headless driver and by the
// real-window replay alike.
//
//   tick N        advance time by N minimum timer periods (1 <= N <= kMaxTicks)
//   wait MS       advance time by MS milliseconds (0 <= MS <= kMaxSpanMs)
//   move X Y      one mouse-move report at (X, Y) twips of the client area
//   press         left button down at the cursor
//   release       left button up at the cursor
//   click X Y     move X Y, press, release
//   resize W H    the user resizes the current window to an outer W x H twips (0 <= W, H)
//   close         the user closes the current window
//   dump          the program's state
//
// `#` starts a comment; blank lines are ignored. Words are separated by blanks; numbers
// are decimal integers with an optional leading minus.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/runtime.h"

namespace sorori::scenario {

// One `tick` is the runtime's minimum timer period.
inline constexpr std::int64_t kTickMs = rt::Runtime::kMinimumTimerPeriodMs;
// The longest stretch of virtual time one `tick` or `wait` may span: one hour. The driver
// runs an hour of the course with everything moving in well under a second; a longer
// stretch is written as several commands.
inline constexpr std::int64_t kMaxSpanMs = 60 * 60 * 1000;
inline constexpr std::int64_t kMaxTicks = kMaxSpanMs / kTickMs;
// A longer line is refused before it is read to its end.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

enum class Verb { Tick, Wait, Move, Press, Release, Click, Resize, Close, Dump };

// The word that names `verb` in a script.
std::string_view verbName(Verb verb);

// One command of a script, its arguments read and checked.
struct Command {
  Verb verb = Verb::Dump;
  std::int64_t line = 0;   // where it stands in the script, counting from 1
  std::int64_t count = 0;  // tick: periods; wait: milliseconds
  int x = 0, y = 0;        // move, click: the point; resize: the outer width and height

  // The virtual time a tick or a wait spans, in milliseconds; 0 for any other command.
  std::int64_t spanMs() const;
  friend bool operator==(const Command&, const Command&) = default;
};

// Why a line, or the script as a whole, cannot be used.
struct Fault {
  std::int64_t line = 0;  // 0: the script itself could not be read
  std::string what;       // one short line, safe to show: names the command and the fault

  // "line 4: wait: ..." (or `what` alone for the script as a whole).
  std::string describe() const;
};

// Carries out `c` on `runtime`, as the driver does: a tick or a wait runs the clock on,
// the other commands are the user's input, a dump does nothing here. Once the program has
// ended only dump may follow: anything else is refused with a fault, and nothing is done.
std::optional<Fault> carryOut(rt::Runtime& runtime, const Command& c);

// A line holding nothing but blanks or a comment.
struct Blank {};

// `c` as the line of a script that reads back as `c` (but for its line number), line feed
// included: the command's word and its numbers, as the syntax of the language has them.
std::string lineOf(const Command& c);

// A wait of `ms` milliseconds (0 <= ms) as script lines, each `wait` within kMaxSpanMs;
// nothing for 0. For tools that write scripts.
std::string waitLines(std::int64_t ms);

// Reads line number `line` of a script (without its line feed).
std::variant<Blank, Command, Fault> parseLine(std::string_view text, std::int64_t line);

}  // namespace sorori::scenario
