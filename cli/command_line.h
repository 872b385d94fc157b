#pragma once
// What the game and its tools share in reading their command lines with CLI11: the help laid
// out as the manual pages are (the usage lines first, then every argument and option with one
// line each, then what the exit statuses mean), whole numbers in plain decimal digits, the
// same words for the same fault of a command line in every program, and one way to run the
// parse that leaves every refusal to the program.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/text.h"

namespace sorori::cli {

// The help of one tool: `usage` (whole lines, each ending in a newline), the app's
// description, its arguments and options as CLI11 holds them, then `footer`.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter(std::string usage, std::string footer) : usage_(std::move(usage)), footer_(std::move(footer)) {}

  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::vector<std::pair<std::string, std::string>> arguments, options;
    for (const CLI::Option* o : app->get_options()) {
      std::string spelling;
      if (o->get_positional()) {
        spelling = o->get_name();
      } else {
        for (const std::string& s : o->get_snames()) spelling += (spelling.empty() ? "-" : ", -") + s;
        for (const std::string& l : o->get_lnames()) spelling += (spelling.empty() ? "--" : ", --") + l;
        if (o->get_type_size() != 0) spelling += " " + o->get_type_name();
      }
      (o->get_positional() ? arguments : options).emplace_back(std::move(spelling), o->get_description());
    }
    std::size_t width = 0;
    for (const auto* rows : {&arguments, &options}) {
      for (const auto& [spelling, what] : *rows) width = std::max(width, spelling.size());
    }
    std::string text = usage_ + "\n" + app->get_description() + "\n";
    const auto list = [&](const char* heading, const std::vector<std::pair<std::string, std::string>>& rows) {
      if (rows.empty()) return;
      text += std::string("\n") + heading + ":\n";
      for (const auto& [spelling, what] : rows) {
        std::string line = "  " + spelling;
        line.resize(width + 4, ' ');
        text += line + what + "\n";
      }
    };
    list("Arguments", arguments);
    list("Options", options);
    if (!footer_.empty()) text += "\n" + footer_;
    return text;
  }

 private:
  std::string usage_;
  std::string footer_;
};

// Gives `app` the house's help: `-h` and `--help`, laid out by HelpFormatter.
inline void useHouseHelp(CLI::App& app, std::string usage, std::string footer) {
  app.set_help_flag("-h,--help", "print this help and exit");
  app.formatter(std::make_shared<HelpFormatter>(std::move(usage), std::move(footer)));
}

// A whole number written in decimal digits only, at most `max`: no sign, no spaces, no
// other base (CLI11's own conversion reads "010" as eight and wraps "-1" round to the
// largest unsigned number, which would silently name another value).
template <class T>
bool wholeNumber(std::string_view s, T& out, T max = std::numeric_limits<T>::max()) {
  static_assert(std::is_integral_v<T>);
  if (s.empty() || s.front() < '0' || s.front() > '9') return false;
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value > max) return false;
  out = value;
  return true;
}

// The words for the faults of a command line, the same in every program of the house. What
// they quote (an argument, an option's name) is shown as a file name is, safely.

// An argument that is nobody's: an option the program does not have (it starts with a dash)
// or an argument where it takes none.
inline std::string unknownArgument(std::string_view arg) {
  return (arg.size() > 1 && arg.front() == '-' ? "unknown option " : "unexpected argument ") +
         scenario::shownName(arg);
}
inline std::string needsValue(std::string_view option) { return "option '" + std::string(option) + "' needs a value"; }
inline std::string takesNoValue(std::string_view option) {
  return "option '" + std::string(option) + "' takes no value";
}
inline std::string givenTwice(std::string_view option) { return "option '" + std::string(option) + "' given twice"; }

// A refusal of CLI11's in the house's words: an option without its value, a flag given one
// (with disable_flag_override), an option given more often than it may be. Any other
// (a program's own ValidationError) keeps its words.
inline std::string fault(const CLI::ParseError& e) {
  const std::string what = e.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    // CLI11 names the option first: "--seed: 1 required N missing",
    // "--force was given a disallowed flag override", "--record: At Most 1 required but received 2".
    std::string option = what.substr(0, what.find_first_of(": "));
    // A flag given a value is named without its dashes.
    if (!option.starts_with('-')) option.insert(0, option.size() > 1 ? "--" : "-");
    if (what.find("flag override") != std::string::npos) return takesNoValue(option);
    if (what.find("At Most") != std::string::npos) return givenTwice(option);
    return needsValue(option);
  }
  return what;
}

// Parses the command line into `app`. Returns the status to end with when the tool should
// stop now: 0 after printing the help on standard output (`cannotWrite`, the tool's status
// for output it could not write, when that failed), or what `refuse` returns for a command
// line CLI11 did not accept (it writes the tool's own words for it). Returns nothing when
// the tool should go on.
inline std::optional<int> parse(CLI::App& app, int argc, const char* const* argv,
                                const std::function<int(const CLI::ParseError&)>& refuse, int cannotWrite = 1) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (std::cout << app.help() << std::flush) return 0;
    std::cerr << app.get_name() << ": cannot write the help to standard output\n";
    return cannotWrite;
  } catch (const CLI::ParseError& e) {
    return refuse(e);
  }
  return std::nullopt;
}

}  // namespace sorori::cli
