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
  // Some argument is not the game's: it may be the window system's (-display, -platform,
  // ...), so the command line is understood only once the toolkit has taken its own.
  bool foreign = false;

  bool has(std::string_view name) const { return values.contains(std::string(name)); }
};

// Reads `args` (the program name left out) against `options` with Qt's command-line
// parser. `--help` and `--version` are always understood and win over everything else;
// anything that is not an option of the table is refused, naming the first fault as the
// user wrote it.
CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options);

// The --help text for `program` and `options`.
std::string usageText(std::string_view program, std::span<const GameOption> options);
// The --version text.
std::string versionText();

// True if `args` names a display or platform for the toolkit (-display, -platform): the
// window system is then where the user says, whatever the environment holds.
bool namesPlatform(std::span<const std::string> args);

}  // namespace sorori
