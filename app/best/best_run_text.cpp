/*
 * Writes and reads the text of a best run, a scenario with two opening lines that name it and its
 * clear time. bestRunText() puts the lines together, and bestRunOfText() takes them apart and then
 * plays the whole text on a fresh headless game to see that the time is true. Writer and reader
 * share the prefixes below, so a change to either prefix also turns down files kept before it.
 */
#include "app/best/best_run_text.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"
#include "script/scenario.h"
#include "script/text.h"

namespace sorori {

namespace {

constexpr std::string_view kFirstLine = "# ソロリメイズ: the best run, kept by sorori-maze ";
constexpr std::string_view kBestPrefix = "# best: ";

// The second opening line: "# best: 9 s, set 2026-12-19T02:45:00Z".
std::optional<std::pair<std::int32_t, std::string>> bestLine(std::string_view line) {
  if (!line.starts_with(kBestPrefix)) return std::nullopt;
  line.remove_prefix(kBestPrefix.size());
  std::int32_t seconds = 0;
  // from_chars takes no leading blank or plus sign and reports a number too big for 32 bits, so
  // such lines are refused. It does take a minus sign, hence the test for negative values.
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), seconds);
  if (ec != std::errc() || seconds < 0) return std::nullopt;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  constexpr std::string_view kSet = " s, set ";
  if (!line.starts_with(kSet)) return std::nullopt;
  line.remove_prefix(kSet.size());
  line = scenario::trim(line);
  // What follows "set" must not be blank, but its form as a date is not checked.
  if (line.empty()) return std::nullopt;
  return std::pair{seconds, std::string(line)};
}

}  // namespace

std::string startClickLine() {
  HeadlessProgram program;
  const rt::Form& title = *program.runtime().currentForm();
  for (const auto& c : title.controls()) {
    if (c->Caption.get() == "ＳＴＡＲＴ") {
      // Aims at the middle of the control, halves rounded down: left 100 and width 51 give 125.
      // Taking it from the laid-out title keeps the click right if the button moves.
      const rt::Rect r = c->bounds();
      return "click " + std::to_string(r.left + r.width / 2) + " " + std::to_string(r.top + r.height / 2) +
             "  # ＳＴＡＲＴ on the title: a fresh course\n";
    }
  }
  return {};
}

// Neither `version` nor `setAt` may hold a line feed, as the reader looks for the clear time on
// the second line. With an empty `setAt` bestLine() refuses the result.
std::string bestRunText(std::string_view version, std::int32_t seconds, std::string_view setAt,
                        std::string_view runLines) {
  std::string text;
  text += kFirstLine;
  text += version;
  text += "\n";
  text += kBestPrefix;
  text += std::to_string(seconds) + " s, set " + std::string(setAt) + "\n";
  text += "# From a fresh game: the click on ＳＴＡＲＴ, then the run at its own times from the course\n";
  text += "# coming on view. sorori-maze --replay FILE watches it, --ghost FILE races it.\n";
  text += startClickLine();
  text += runLines;
  return text;
}

std::optional<std::int32_t> replayedClearTime(std::string_view text) {
  HeadlessProgram program;
  // The first run's end: the screen that took over from the course.
  struct Watch : rt::Observer {
    explicit Watch(Program& p) : program(p) {}
    void shown(const rt::Form& form, std::int64_t) override {
      if (form.name() == kCourseScreen) {
        // Only a screen that comes after the course can end the run, so the title shown at the
        // start does not count. The time is read at the moment the clear screen is shown, and a
        // run that ends on another screen leaves `seconds` empty.
        onCourse = true;
      } else if (onCourse && !ended) {
        ended = true;
        if (form.name() == kClearScreen) seconds = program.module1().ElapsedSeconds;
      }
    }
    Program& program;
    bool onCourse = false, ended = false;
    std::optional<std::int32_t> seconds;
  } watch(program);
  program.runtime().observe(watch);
  std::int64_t number = 0;
  bool fault = false;
  // Stops at the end of the first run, so later lines are neither parsed nor played. A last line
  // without a line feed is still taken.
  while (!text.empty() && !watch.ended) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    auto parsed = scenario::parseLine(line, ++number);
    if (std::holds_alternative<scenario::Fault>(parsed)) {
      fault = true;
      break;
    }
    if (const auto* c = std::get_if<scenario::Command>(&parsed)) {
      if (scenario::carryOut(program.runtime(), *c)) {
        fault = true;
        break;
      }
    }
  }
  // `watch` is destroyed before `program`, so the runtime must let go of it here.
  program.runtime().unobserve(watch);
  if (fault) return std::nullopt;
  return watch.seconds;
}

std::variant<BestRun, UnusableBestRun> bestRunOfText(std::string text) {
  const std::size_t first = text.find('\n');
  // Both opening lines must end in a line feed. For "ab\ncd\n" `first` is 2 and `second` is 5, and
  // the second line is the 2 characters from 3.
  const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos || !std::string_view(text).substr(0, first).starts_with(kFirstLine)) {
    return UnusableBestRun{"holds no best run of this game"};
  }
  const auto best = bestLine(std::string_view(text).substr(first + 1, second - first - 1));
  if (!best) return UnusableBestRun{"does not say its clear time"};
  const auto replayed = replayedClearTime(text);
  if (!replayed) return UnusableBestRun{"does not play to the clear screen"};
  // A file that names 9 s but plays to 10 s is refused, so an edited time does not pass.
  if (*replayed != best->first) {
    return UnusableBestRun{"plays to a clear time of " + std::to_string(*replayed) + " s, not the " +
                           std::to_string(best->first) + " s it names"};
  }
  return BestRun{best->first, best->second, std::move(text)};
}

}  // namespace sorori
