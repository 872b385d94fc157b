#include "app/game/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/game/app_info.h"
#include "script/text.h"

namespace sorori {

namespace {

constexpr std::array kGameOptions{
    GameOption{"help", "", "print this help and exit"},
    GameOption{"version", "", "print the version and exit"},
    GameOption{"record", "FILE", "write every input to FILE, a scenario for sorori-script"},
    GameOption{"force", "", "with --record: replace FILE if it exists"},
    GameOption{"replay", "FILE", "play the scenario FILE into the window (the mouse is not used); 'best': the best run"},
    GameOption{"ghost", "FILE", "race the run in FILE, drawn as a second pointer; 'best': the best run"},
    GameOption{"best", "", "print the best clear time and when it was set, and exit"},
};

// "-name", "--name" or "--name=value" -> name (without dashes and value).
std::string_view optionName(std::string_view arg) {
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg.substr(0, arg.find('='));
}

// The window system's options that take a value in the next argument; the toolkit
// takes them out of the command line when the application object is made.
constexpr std::array<std::string_view, 17> kToolkitOptionsWithValue{
    "display",    "geometry",   "name",        "platform",     "platformpluginpath", "platformtheme",
    "plugin",     "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",            "style",
    "stylesheet", "title",      "visual",      "qmljsdebugger", "dialogs",
};

// The window system's options that take no value.
constexpr std::array<std::string_view, 6> kToolkitFlags{"reverse", "widgetcount", "nograb", "dograb", "sync", "fontengine"};

bool toolkitOption(std::string_view arg) {
  const std::string_view name = optionName(arg);
  return std::find(kToolkitOptionsWithValue.begin(), kToolkitOptionsWithValue.end(), name) !=
             kToolkitOptionsWithValue.end() ||
         std::find(kToolkitFlags.begin(), kToolkitFlags.end(), name) != kToolkitFlags.end();
}

const GameOption* findOption(std::span<const GameOption> options, std::string_view name) {
  const auto it = std::find_if(options.begin(), options.end(), [&](const GameOption& o) { return o.name == name; });
  return it == options.end() ? nullptr : &*it;
}

bool toolkitTakesValue(std::string_view arg) {
  if (arg.find('=') != std::string_view::npos) return false;
  const std::string_view name = optionName(arg);
  return std::find(kToolkitOptionsWithValue.begin(), kToolkitOptionsWithValue.end(), name) !=
         kToolkitOptionsWithValue.end();
}

CommandLine refuse(std::string message) {
  CommandLine c;
  c.action = CommandLine::Action::Refuse;
  c.error = std::move(message);
  return c;
}

}  // namespace

std::span<const GameOption> gameOptions() { return kGameOptions; }

CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options,
                             bool leaveOthers) {
  CommandLine result;
  bool help = false, version = false;
  std::string firstError;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isLong = arg.size() > 2 && arg.starts_with("--");
    const GameOption* option = isLong ? findOption(options, optionName(arg)) : nullptr;
    if (!option) {
      // A long option that is neither the game's nor the window system's is refused at
      // once; any other argument waits until the toolkit has taken its own.
      if (leaveOthers && !(isLong && !toolkitOption(arg))) {
        if (arg.size() > 1 && arg[0] == '-' && toolkitTakesValue(arg)) ++i;
        continue;
      }
      if (firstError.empty()) {
        firstError = arg.size() > 1 && arg[0] == '-' ? "unknown option " + scenario::shownName(arg)
                                                     : "unexpected argument " + scenario::shownName(arg);
      }
      continue;
    }
    const std::string key(option->name);
    const std::size_t eq = arg.find('=');
    std::string value;
    if (option->valueName.empty()) {
      if (eq != std::string::npos) {
        if (firstError.empty()) firstError = "option '--" + key + "' takes no value";
        continue;
      }
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      if (firstError.empty()) firstError = "option '--" + key + "' needs a " + std::string(option->valueName);
      continue;
    }
    if (key == "help") help = true;
    if (key == "version") version = true;
    if (result.values.contains(key) && firstError.empty()) firstError = "option '--" + key + "' given twice";
    result.values[key] = value;
  }
  // Asking for help or the version always gets an answer, whatever else is wrong.
  if (help) {
    result.action = CommandLine::Action::Help;
  } else if (version) {
    result.action = CommandLine::Action::Version;
  } else if (!firstError.empty()) {
    return refuse(firstError);
  }
  return result;
}

std::string usageText(std::string_view program, std::span<const GameOption> options) {
  std::string s = "Usage: " + std::string(program) + " [OPTION]...\n";
  s += "ソロリメイズ: steer the mouse cursor through the maze without touching a wall.\n\nOptions:\n";
  std::size_t width = 0;
  const auto spelling = [](const GameOption& o) {
    std::string t = "  --";
    t.append(o.name);
    if (!o.valueName.empty()) t.append(" ").append(o.valueName);
    return t;
  };
  for (const GameOption& o : options) width = std::max(width, spelling(o).size());
  for (const GameOption& o : options) {
    std::string t = spelling(o);
    t.resize(width + 2, ' ');
    s += t + std::string(o.help) + "\n";
  }
  s += "\nThe window system's standard options (-display, -platform, ...) are also understood.\n";
  return s;
}

std::string versionText() {
  return std::string(kProgramName) + " " + std::string(kVersion) + "\n" + std::string(kCopyright) + "\n" +
         "License: " + std::string(kLicence) + "\n";
}

bool namesPlatform(std::span<const std::string> args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) {
    if (a.size() < 2 || a[0] != '-') return false;
    const std::string_view n = optionName(a);
    return n == "platform" || n == "display";
  });
}

}  // namespace sorori
