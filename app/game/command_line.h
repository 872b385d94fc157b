#pragma once

#include <map>
#include <optional>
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
  // An optional second value after the first (`--name VALUE [MORE]`), or empty for none.
  std::string_view moreName = {};
};

// The game's own options.
std::span<const GameOption> gameOptions();

// Does an option's value name a place on the web (http:// or https://) rather than a file?
bool isWebAddress(std::string_view value);

// What the command line asks for, read once, before any window opens.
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
  std::map<std::string, std::string> more;    // option name -> its optional second value, where given
  // The window system's options (-display, -platform, -style, ...) with their values, in
  // the order given: they are the toolkit's, handed to it as they were written.
  std::vector<std::string> toolkit;

  bool has(std::string_view name) const { return values.contains(std::string(name)); }
  // True if the toolkit's options name a display or platform (-display, -platform): the
  // window system is then where the user says, whatever the environment holds.
  bool namesDisplay() const;
};

// Reads `args` (the program name left out) once: the window system's options (as the
// toolkit takes them: anywhere, each with its value) apart, and the rest against `options`
// with CLI11. `--help` and `--version` win over everything else the parse finds; anything
// that is not an option of the table is refused, naming the first fault as the user wrote it
// in the words of every program of the house.
CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options);

// The --help text for `options`, laid out as the tools' help is.
std::string usageText(std::span<const GameOption> options);
// The --version text.
std::string versionText();

// The arguments the toolkit is given: the program's name and the window system's options.
// The application object keeps what it is given, so these live as long as it does.
class ToolkitArguments {
 public:
  ToolkitArguments(std::string program, const std::vector<std::string>& options);
  ToolkitArguments(const ToolkitArguments&) = delete;
  ToolkitArguments& operator=(const ToolkitArguments&) = delete;

  int& argc() { return argc_; }
  char** argv() { return pointers_.data(); }
  // Once the application object has taken its own: nothing, or the refusal of the first
  // option it left, one this window system does not have (-display on Wayland).
  std::optional<std::string> leftOver() const;

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
  int argc_ = 0;
};

}  // namespace sorori
