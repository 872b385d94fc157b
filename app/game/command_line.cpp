#include "app/game/command_line.h"

#include <algorithm>
#include <array>

#include "app/game/app_info.h"
#include "cli/command_line.h"

namespace sorori {

bool isWebAddress(std::string_view value) { return value.starts_with("http://") || value.starts_with("https://"); }

namespace {

constexpr std::array kGameOptions{
    GameOption{"help", "", "print this help and exit"},
    GameOption{"version", "", "print the version and exit"},
    GameOption{"record", "FILE", "write every input to FILE, a scenario for sorori-script"},
    GameOption{"force", "", "with --record: replace FILE if it exists"},
    GameOption{"replay", "FILE", "play the scenario FILE into the window (the mouse is not used); 'best': the best run"},
    GameOption{"ghost", "FILE", "race the run in FILE (or at a board's http:// address), drawn as a second pointer; 'best': the best run"},
    GameOption{"best", "", "print the best clear time and when it was set, and exit"},
    GameOption{"submit", "URL", "send the run in FILE (without FILE: the best run) to the board at URL, print its answer and exit", "FILE"},
    GameOption{"player", "NAME", "with --submit: the player's name on the board (without it: the login name)"},
};

// An option of the window system, as Qt 6 takes it out of the arguments when the application
// object is made: written with one dash or two, anywhere on the line, its value (if it takes
// one) the next argument whatever that looks like, or after '=' where `joined`.
struct ToolkitOption {
  std::string_view name;
  bool takesValue;
  bool joined = false;
};

constexpr std::array kToolkitOptions{
    // Every platform (QGuiApplication, QCoreApplication).
    ToolkitOption{"platform", true}, ToolkitOption{"platformpluginpath", true}, ToolkitOption{"platformtheme", true},
    ToolkitOption{"plugin", true}, ToolkitOption{"qwindowgeometry", true}, ToolkitOption{"qwindowicon", true},
    ToolkitOption{"qwindowtitle", true}, ToolkitOption{"session", true}, ToolkitOption{"reverse", false},
    ToolkitOption{"testability", false}, ToolkitOption{"qmljsdebugger", true, true},
    // Widgets (QApplication).
    ToolkitOption{"style", true, true}, ToolkitOption{"stylesheet", true, true}, ToolkitOption{"widgetcount", false},
    ToolkitOption{"qdevel", false}, ToolkitOption{"qdebug", false},
    // X11 only (the xcb platform): elsewhere the toolkit leaves them, and they are refused.
    ToolkitOption{"display", true}, ToolkitOption{"geometry", true}, ToolkitOption{"title", true},
    ToolkitOption{"icon", true}, ToolkitOption{"name", true}, ToolkitOption{"visual", true},
    ToolkitOption{"nograb", false}, ToolkitOption{"dograb", false}};

// The toolkit's option `arg` is, if it is one, and whether its value is joined to it.
const ToolkitOption* toolkitOption(std::string_view arg, bool& joined) {
  if (arg.size() < 2 || arg[0] != '-') return nullptr;
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  const std::size_t equals = arg.find('=');
  joined = equals != std::string_view::npos;
  const std::string_view name = arg.substr(0, equals);
  const auto it = std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                               [&](const ToolkitOption& o) { return o.name == name; });
  if (it == kToolkitOptions.end() || (joined && !it->joined)) return nullptr;
  return &*it;
}

// One CLI11 app for `options`, with the house's help.
struct GameApp {
  CLI::App app{"ソロリメイズ: steer the mouse cursor through the maze without touching a wall.",
               std::string(kProgramName)};
  std::vector<std::pair<const GameOption*, CLI::Option*>> options;
  CLI::Option* version = nullptr;

  explicit GameApp(std::span<const GameOption> table) {
    cli::useHouseHelp(app, "usage: " + std::string(kProgramName) + " [OPTION]... [WINDOW-SYSTEM OPTION]...\n",
                      "The window system's standard options (-display, -platform, -style, -geometry, ...) are "
                      "also understood.\n"
                      "Exit status: 0 the game ended as usual; 1 no window can be opened, or the display is lost;\n"
                      "2 the command line or a file it names is refused; 3 the recording could not be written in\n"
                      "full, or what --help, --version or --best print could not be; 128 and the signal's number\n"
                      "when ended by SIGHUP, SIGINT or SIGTERM. With --submit: 0 the board took the run; 1 it\n"
                      "refused it or could not be reached.\n");
    app.get_help_ptr()->disable_flag_override();
    for (const GameOption& o : table) {
      if (o.name == "help") continue;
      const std::string spelling = "--" + std::string(o.name);
      CLI::Option* option = o.valueName.empty()
                                ? app.add_flag(spelling)->disable_flag_override()
                                : app.add_option(spelling)->type_name(std::string(o.valueName));
      option->description(std::string(o.help));
      // Given twice is a fault, named as such once the line is read.
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
      if (!o.moreName.empty()) {
        option->expected(1, 2)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        option->type_name(std::string(o.valueName) + " [" + std::string(o.moreName) + "]");
      }
      if (o.name == "version") version = option;
      options.emplace_back(&o, option);
    }
    // What is not the game's is named in the house's words.
    app.allow_extras();
  }
};

CommandLine refuse(std::string message) {
  CommandLine c;
  c.action = CommandLine::Action::Refuse;
  c.error = std::move(message);
  return c;
}

}  // namespace

std::span<const GameOption> gameOptions() { return kGameOptions; }

bool CommandLine::namesDisplay() const {
  return std::any_of(toolkit.begin(), toolkit.end(), [](const std::string& a) {
    bool joined = false;
    const ToolkitOption* o = toolkitOption(a, joined);
    return o && (o->name == "platform" || o->name == "display");
  });
}

CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options) {
  // The toolkit's options are taken out first, as the toolkit itself would take them.
  std::vector<std::string> toolkit, game;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool joined = false;
    const ToolkitOption* o = toolkitOption(args[i], joined);
    if (!o) {
      game.push_back(args[i]);
      continue;
    }
    toolkit.push_back(args[i]);
    if (o->takesValue && !joined && i + 1 < args.size()) toolkit.push_back(args[++i]);
  }

  GameApp parser(options);
  const auto asked = [&](const CLI::Option* o) { return o && o->count() > 0; };
  const auto answer = [&](CommandLine::Action action) {
    CommandLine c;
    c.action = action;
    c.toolkit = toolkit;
    return c;
  };
  // CLI11 reads the arguments from the back.
  std::vector<std::string> reversed(game.rbegin(), game.rend());
  try {
    parser.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return answer(CommandLine::Action::Help);
  } catch (const CLI::ParseError& e) {
    // Asking for help or the version gets an answer whatever comes after it.
    if (asked(parser.app.get_help_ptr())) return answer(CommandLine::Action::Help);
    if (asked(parser.version)) return answer(CommandLine::Action::Version);
    return refuse(cli::fault(e));
  }
  if (asked(parser.version)) return answer(CommandLine::Action::Version);
  if (const std::vector<std::string> extra = parser.app.remaining(); !extra.empty()) {
    return refuse(cli::unknownArgument(extra.front()));
  }
  CommandLine result = answer(CommandLine::Action::Play);
  for (const auto& [row, option] : parser.options) {
    if (option->count() == 0) continue;
    if (!row->moreName.empty()) {
      // One or two values each time it is given: it is given twice when it is written twice.
      const std::string spelling = "--" + std::string(row->name);
      if (std::count_if(game.begin(), game.end(), [&](const std::string& a) {
            return a == spelling || a.starts_with(spelling + "=");
          }) > 1) {
        return refuse(cli::givenTwice(option->get_name()));
      }
      const std::vector<std::string> given = option->results();
      result.values[std::string(row->name)] = given.at(0);
      if (given.size() > 1) result.more[std::string(row->name)] = given.at(1);
      continue;
    }
    if (option->count() > 1) return refuse(cli::givenTwice(option->get_name()));
    result.values[std::string(row->name)] = row->valueName.empty() ? std::string() : option->as<std::string>();
  }
  if (result.has("force") && !result.has("record")) return refuse("option '--force' is only for --record");
  if (result.has("player") && !result.has("submit")) return refuse("option '--player' is only for --submit");
  if (result.has("submit")) {
    if (!isWebAddress(result.values.at("submit")))
      return refuse("option '--submit' needs the board's http:// or https:// address");
    // It sends a run and exits: no game is played beside it.
    for (const char* other : {"record", "replay", "ghost", "best"}) {
      if (result.has(other)) return refuse("option '--submit' sends a run and exits: not with --" + std::string(other));
    }
  }
  return result;
}

std::string usageText(std::span<const GameOption> options) { return GameApp(options).app.help(); }

std::string versionText() {
  return std::string(kProgramName) + " " + std::string(kVersion) + "\n" + std::string(kCopyright) + "\n" +
         "License: " + std::string(kLicence) + "\n";
}

std::optional<std::string> ToolkitArguments::leftOver() const {
  if (argc_ < 2) return std::nullopt;
  return cli::unknownArgument(pointers_[1]);
}

ToolkitArguments::ToolkitArguments(std::string program, const std::vector<std::string>& options) {
  strings_.push_back(std::move(program));
  strings_.insert(strings_.end(), options.begin(), options.end());
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
  argc_ = static_cast<int>(strings_.size());
}

}  // namespace sorori
