#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorori {

// One option of the game's command line, written `--name` or `--name VALUE` (also
// `--name=VALUE`). Options are rows of a table, so adding one is adding a row.
struct GameOption {
  std::string_view name;       // without the leading dashes
  std::string_view valueName;  // empty for an option that takes no value
  std::string_view help;       // one line for --help
};

// The game's own options.
std::span<const GameOption> gameOptions();

// What the command line asks for.
struct CommandLine {
  enum class Action {
    Play,     // start the game
    Help,     // print the usage and stop
    Version,  // print the version and stop
    Refuse,   // print `error` and stop with status 2
  };
  Action action = Action::Play;
  std::string error;                          // one line, for Refuse
  std::map<std::string, std::string> values;  // option name -> value ("" for a flag)

  bool has(std::string_view name) const { return values.contains(std::string(name)); }
};

// Reads `args` (the program name left out) against `options`. `--help` and `--version`
// are always understood and win over everything else; anything that is not an option of
// the table is refused, naming it. With `leaveOthers` (before the toolkit has taken its
// options), a long option unknown to both the game and the window system is still
// refused, but every other argument that is not the game's is passed over, with the
// value of a window-system option known to take one.
CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options,
                             bool leaveOthers = false);

// The --help text for `program` and `options`.
std::string usageText(std::string_view program, std::span<const GameOption> options);
// The --version text.
std::string versionText();

// True if `args` names a display or platform for the toolkit (-display, -platform).
bool namesPlatform(std::span<const std::string> args);

}  // namespace sorori
