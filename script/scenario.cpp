/*
 * Turns script lines into commands, commands back into lines, and commands into calls on the
 * runtime. One syntax table drives the parsing, the printing and the wording of faults, so a line
 * that was accepted prints in a form the parser accepts again. Parsing finishes its checks of
 * words, counts and ranges before it builds a Command, and carryOut relies on that and checks only
 * whether the program has ended. Bad input comes back as a Fault value carrying the line number.
 */
#include "script/scenario.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "script/text.h"

namespace sorori::scenario {

namespace {

// Held as 64-bit so that a coordinate just beyond int, such as 2147483648, is still read in full
// and refused by the range check instead of being cut down to an int.
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// The shape of one command: its word, how many numbers follow, and the range each must
// lie in.
struct Syntax {
  std::string_view word;
  Verb verb;
  std::size_t args;
  std::string_view usage;  // the arguments' names, for messages
  std::int64_t lo = 0, hi = 0;
  std::string_view note = {};  // said after a number out of range
};

// The range of a row applies to each of its arguments alike; rows without arguments leave it at 0
// to 0, which is not consulted. A verb with no row here would print as "?" from verbName and as an
// empty string from lineOf.
constexpr Syntax kSyntax[] = {
    {"tick", Verb::Tick, 1, "N", 1, kMaxTicks, " periods (one hour at most)"},
    {"wait", Verb::Wait, 1, "MS", 0, kMaxSpanMs, " ms (one hour at most)"},
    {"move", Verb::Move, 2, "X Y", kIntMin, kIntMax},
    {"press", Verb::Press, 0, ""},
    {"release", Verb::Release, 0, ""},
    {"click", Verb::Click, 2, "X Y", kIntMin, kIntMax},
    {"resize", Verb::Resize, 2, "W H", 0, kIntMax},
    {"close", Verb::Close, 0, ""},
    {"dump", Verb::Dump, 0, ""},
};

const Syntax* syntaxOf(std::string_view word) {
  for (const Syntax& s : kSyntax) {
    if (s.word == word) return &s;
  }
  return nullptr;
}

std::string plural(std::size_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

// Reads one argument of `s`; a fault message when it is not a number in range.
std::optional<std::string> number(const Syntax& s, std::string_view text, std::int64_t& value) {
  const std::string command(s.word);
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc() && p == end && value >= s.lo && value <= s.hi) return std::nullopt;
  // from_chars stops at the first character it cannot use, so "12ms" leaves p short of the end and
  // is not a whole number, as is "+5", since no plus sign is taken. Digits too many for 64 bits do
  // reach the end and fall through to the range message.
  if (ec == std::errc::invalid_argument || p != end) {
    return command + ": " + shown(text) + " is not a whole number";
  }
  // On overflow from_chars leaves value untouched, so the message quotes the text as written;
  // otherwise it prints the number that was read.
  const std::string got = ec == std::errc() ? std::to_string(value) : shown(text);
  return command + ": " + got + " is out of range: " + std::to_string(s.lo) + " to " + std::to_string(s.hi) +
         std::string(s.note);
}

}  // namespace

std::string_view verbName(Verb verb) {
  for (const Syntax& s : kSyntax) {
    if (s.verb == verb) return s.word;
  }
  return "?";
}

std::int64_t Command::spanMs() const {
  switch (verb) {
    case Verb::Tick: return count * kTickMs;
    case Verb::Wait: return count;
    default: return 0;
  }
}

std::string Fault::describe() const { return line > 0 ? "line " + std::to_string(line) + ": " + what : what; }

std::string lineOf(const Command& c) {
  for (const Syntax& s : kSyntax) {
    if (s.verb != c.verb) continue;
    std::string out(s.word);
    const auto arg = [&out](std::int64_t v) {
      out += ' ';
      out += std::to_string(v);
    };
    // Must mirror how parseLine fills the fields: a single argument lives in count, a pair in x
    // and y.
    if (s.args == 1) arg(c.count);
    if (s.args == 2) {
      arg(c.x);
      arg(c.y);
    }
    out += '\n';
    return out;
  }
  return {};
}

std::string waitLines(std::int64_t ms) {
  std::string out;
  // Each turn writes and subtracts the same capped amount: 9000000 ms gives waits of 3600000,
  // 3600000 and 1800000.
  for (; ms > 0; ms -= std::min(ms, kMaxSpanMs)) out += lineOf(Command{Verb::Wait, 0, std::min(ms, kMaxSpanMs)});
  return out;
}

std::variant<Blank, Command, Fault> parseLine(std::string_view text, std::int64_t line) {
  const auto fault = [&](std::string what) { return Fault{line, std::move(what)}; };
  // Bytes that no editor shows: a line holding them would print as a different command.
  if (text.find('\0') != std::string_view::npos) return fault("the line holds a NUL byte: " + shown(trim(text)));
  if (text.find("\xEF\xBB\xBF") != std::string_view::npos) {
    return fault("the line holds a byte-order mark: " + shown(trim(text)));
  }
  // With no '#', find gives npos and substr keeps the whole line. A '#' cuts even inside a word,
  // so "tick 5#x" reads as "tick 5".
  const std::vector<std::string_view> w = words(text.substr(0, text.find('#')));
  if (w.empty()) return Blank{};
  const Syntax* s = syntaxOf(w[0]);
  if (!s) return fault("unknown command " + shown(w[0]));
  const std::string command(s->word);
  const std::size_t given = w.size() - 1;
  if (given != s->args) {
    if (s->args == 0) return fault(command + ": takes no arguments, got " + std::to_string(given));
    return fault(command + ": wants " + plural(s->args, "argument") + " (" + command + " " + std::string(s->usage) +
                 "), got " + std::to_string(given));
  }
  // Room for the largest argument count in the table; a row with more would write past it. Unused
  // slots stay 0, so "press" ends up with x and y of 0.
  std::int64_t v[2] = {0, 0};
  for (std::size_t i = 0; i < given; ++i) {
    if (auto why = number(*s, w[i + 1], v[i])) return fault(std::move(*why));
  }
  Command c{s->verb, line};
  if (s->verb == Verb::Tick || s->verb == Verb::Wait) {
    c.count = v[0];
  } else {
    // The casts lose nothing, because the ranges of the two-argument rows lie within int.
    c.x = static_cast<int>(v[0]);
    c.y = static_cast<int>(v[1]);
  }
  return c;
}

std::optional<Fault> carryOut(rt::Runtime& runtime, const Command& c) {
  // Tested before the check for an ended program, which is what lets a dump follow the end.
  if (c.verb == Verb::Dump) return std::nullopt;
  if (runtime.ended()) {
    return Fault{c.line, std::string(verbName(c.verb)) + ": the program has ended; only dump may follow"};
  }
  switch (c.verb) {
    case Verb::Tick:
    case Verb::Wait: runtime.runFor(c.spanMs()); break;
    case Verb::Move: runtime.mouseMove(c.x, c.y); break;
    case Verb::Click:
      runtime.mouseMove(c.x, c.y);
      runtime.mousePress();
      runtime.mouseRelease();
      break;
    case Verb::Press: runtime.mousePress(); break;
    case Verb::Release: runtime.mouseRelease(); break;
    case Verb::Resize: runtime.userResize(c.x, c.y); break;
    case Verb::Close: runtime.userClose(); break;
    case Verb::Dump: break;
  }
  return std::nullopt;
}

}  // namespace sorori::scenario
