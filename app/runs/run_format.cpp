/*
 * Writes the text of run files and reads back their opening comment lines. The best run and the
 * recording are put together from the same pieces: opening lines, a click that starts a fresh
 * game, then run lines handed in by the caller. ScenarioLines makes such lines one input at a time
 * and remembers the last input's time, so one object must see the inputs of a recording in order.
 * The prefixes below serve both the writing and the reading.
 */
#include "app/runs/run_format.h"

#include <charconv>
#include <ctime>
#include <system_error>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "script/scenario.h"
#include "script/text.h"

namespace sorori {

namespace {

constexpr std::string_view kFormatPrefix = "# run file format ";
constexpr std::string_view kBestFirstLine = "# ソロリメイズ: the best run, kept by sorori-maze ";
constexpr std::string_view kBestPrefix = "# best: ";

// Text put into a comment line: anything that could end the line, and so start a command
// of its own, is written as a blank.
std::string oneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // The cast keeps UTF-8 text whole: where char is signed, its bytes from 0x80 up would be
    // negative and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

// The second line of a best run: "# best: 9 s, set 2026-12-19T02:45:00Z".
std::optional<BestOpening> bestLine(std::string_view line) {
  if (!line.starts_with(kBestPrefix)) return std::nullopt;
  line.remove_prefix(kBestPrefix.size());
  std::int32_t seconds = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), seconds);
  // A number too large for 32 bits sets ec as well, so it is refused like a missing one;
  // from_chars takes a minus sign, hence the second test.
  if (ec != std::errc() || seconds < 0) return std::nullopt;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  constexpr std::string_view kSet = " s, set ";
  if (!line.starts_with(kSet)) return std::nullopt;
  line.remove_prefix(kSet.size());
  line = scenario::trim(line);
  if (line.empty()) return std::nullopt;
  return BestOpening{seconds, std::string(line)};
}

}  // namespace

std::string formatLine(int format) { return std::string(kFormatPrefix) + std::to_string(format) + "\n"; }

std::optional<int> formatOf(std::string_view line) {
  line = scenario::trim(line);
  if (!line.starts_with(kFormatPrefix)) return std::nullopt;
  line.remove_prefix(kFormatPrefix.size());
  int format = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), format);
  // The digits must reach the end of the trimmed line: "1" gives 1, while "1 beta" is no format
  // line at all.
  if (ec != std::errc() || end != line.data() + line.size() || format < 0) return std::nullopt;
  return format;
}

std::string ScenarioLines::header(std::string_view version, std::string_view date, std::string_view startScreen) {
  return "# ソロリメイズ recording: sorori-maze " + oneLine(version) + ", " + oneLine(date) + "\n" + formatLine() +
         "# starts on the screen " + oneLine(startScreen) +
         "; every input with its time, for sorori-script or sorori-maze --replay\n";
}

std::string ScenarioLines::lines(const rt::Input& input) {
  std::string out;
  // With last_ at 1000, an input at 1250 gets 250 ms of waits and a second one at 1250 gets none.
  // An earlier time writes no wait either, and last_ never goes back.
  if (input.t > last_) {
    // A long idle takes several waits: one may span at most the language's limit.
    out += scenario::waitLines(input.t - last_);
    last_ = input.t;
  }
  using scenario::Verb;
  const auto command = [&](Verb verb, int x = 0, int y = 0) { out += scenario::lineOf({verb, 0, 0, x, y}); };
  switch (input.kind) {
    case rt::Input::Kind::Move: command(Verb::Move, input.x, input.y); break;
    case rt::Input::Kind::Leave: command(Verb::Move, -1, -1); break;
    case rt::Input::Kind::Press: command(Verb::Press); break;
    case rt::Input::Kind::Release: command(Verb::Release); break;
    case rt::Input::Kind::Resize: command(Verb::Resize, input.x, input.y); break;
    case rt::Input::Kind::Close: command(Verb::Close); break;
  }
  return out;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string startClickLine() {
  // A whole headless game is built on each call, so the click follows the title's real layout. The
  // caption must match exactly; with no such control the result is empty.
  HeadlessProgram program;
  const rt::Form& title = *program.runtime().currentForm();
  for (const auto& c : title.controls()) {
    if (c->Caption.get() == "ＳＴＡＲＴ") {
      const rt::Rect r = c->bounds();
      // The middle of the control: left 4000 and width 1840 give x = 4920.
      std::string line = scenario::lineOf({scenario::Verb::Click, 0, 0, r.left + r.width / 2, r.top + r.height / 2});
      // lineOf ends its line with a line feed, which has to go for the remark to stand on the
      // command's own line.
      line.pop_back();
      return line + "  # ＳＴＡＲＴ on the title: a fresh course\n";
    }
  }
  return {};
}

std::string bestRunText(std::string_view version, std::int32_t seconds, std::string_view setAt,
                        std::string_view runLines) {
  std::string text;
  text += kBestFirstLine;
  text += oneLine(version);
  text += "\n";
  // bestOpening looks for the clear time only in the second and third comments, so nothing more
  // may come between these lines.
  text += formatLine();
  text += kBestPrefix;
  text += std::to_string(seconds) + " s, set " + oneLine(setAt) + "\n";
  text += "# From a fresh game: the click on ＳＴＡＲＴ, then the run at its own times from the course\n";
  text += "# coming on view. sorori-maze --replay FILE watches it, --ghost FILE races it.\n";
  text += startClickLine();
  text += runLines;
  return text;
}

std::string recordedRunText(std::string_view version, std::string_view date, std::string_view runLines) {
  return ScenarioLines::header(version, date, kTitleScreen) + startClickLine() + std::string(runLines);
}

std::variant<BestOpening, std::string> bestOpening(const std::vector<scenario::Reader::Comment>& opening) {
  if (opening.empty() || opening.front().line != 1 || !opening.front().text.starts_with(kBestFirstLine)) {
    return std::string("holds no best run of this game");
  }
  // The clear time follows the first line, after the format line where there is one.
  for (std::size_t i = 1; i < opening.size() && i < 3; ++i) {
    // The optional is tested, not its value, so a line naming format 0 is skipped too. The first
    // other line decides: it holds the clear time or the search ends.
    if (formatOf(opening[i].text)) continue;
    if (auto best = bestLine(opening[i].text)) return *best;
    break;
  }
  return std::string("does not say its clear time");
}

}  // namespace sorori
