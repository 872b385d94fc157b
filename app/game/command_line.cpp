#include "app/game/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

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

const GameOption* findOption(std::span<const GameOption> options, std::string_view name) {
  const auto it = std::find_if(options.begin(), options.end(), [&](const GameOption& o) { return o.name == name; });
  return it == options.end() ? nullptr : &*it;
}

// Arguments go to the parser byte for byte, one byte to a character, so that a file name
// that is not UTF-8 comes back exactly as it was given.
QString bytes(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }

// The first fault of a command line the parser did not take as it is, in the game's words
// and the user's spelling: an option the game does not have, an argument that is no
// option, a value where none belongs or none where one does, an option given twice.
std::string firstFault(std::span<const std::string> args, std::span<const GameOption> options) {
  std::map<std::string_view, int> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const GameOption* option = arg.size() > 2 && arg.starts_with("--") ? findOption(options, optionName(arg)) : nullptr;
    if (!option) {
      return arg.size() > 1 && arg[0] == '-' ? "unknown option " + scenario::shownName(arg)
                                             : "unexpected argument " + scenario::shownName(arg);
    }
    const std::string key(option->name);
    const bool joined = arg.find('=') != std::string::npos;
    if (option->valueName.empty() && joined) return "option '--" + key + "' takes no value";
    if (!option->valueName.empty() && !joined && ++i == args.size()) {
      return "option '--" + key + "' needs a " + std::string(option->valueName);
    }
    if (++seen[option->name] > 1) return "option '--" + key + "' given twice";
  }
  return {};
}

CommandLine refuse(std::string message) {
  CommandLine c;
  c.action = CommandLine::Action::Refuse;
  c.error = std::move(message);
  return c;
}

}  // namespace

std::span<const GameOption> gameOptions() { return kGameOptions; }

CommandLine parseCommandLine(std::span<const std::string> args, std::span<const GameOption> options) {
  QCommandLineParser parser;
  for (const GameOption& o : options) {
    parser.addOption(QCommandLineOption(bytes(o.name), bytes(o.help), bytes(o.valueName)));
  }
  QStringList list{QStringLiteral("sorori-maze")};
  for (const std::string& a : args) list << bytes(a);
  const bool parsed = parser.parse(list);
  const QStringList found = parser.optionNames();

  CommandLine result;
  // The parser stops reading options at "--"; the game has no use for it.
  result.foreign = !parser.unknownOptionNames().isEmpty() || !parser.positionalArguments().isEmpty() ||
                   std::find(args.begin(), args.end(), "--") != args.end();
  bool twice = false;
  for (const GameOption& o : options) {
    const QString name = bytes(o.name);
    if (!parser.isSet(name)) continue;
    twice = twice || found.count(name) > 1;
    result.values[std::string(o.name)] = o.valueName.empty() ? std::string() : bytes(parser.value(name));
  }
  // Asking for help or the version always gets an answer, whatever else is wrong; but
  // `--help=yes` is a mistake, not a question.
  const auto asked = [&](std::string_view name) {
    return result.has(name) && std::find(args.begin(), args.end(), "--" + std::string(name)) != args.end();
  };
  if (asked("help")) {
    result.action = CommandLine::Action::Help;
  } else if (asked("version")) {
    result.action = CommandLine::Action::Version;
  } else if (!parsed || result.foreign || twice) {
    const std::string fault = firstFault(args, options);
    CommandLine refused = refuse(fault.empty() ? bytes(parser.errorText()) : fault);
    refused.foreign = result.foreign;
    return refused;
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
