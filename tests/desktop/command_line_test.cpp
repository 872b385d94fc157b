// The game's command line: its options, the window system's options passed over
// before the toolkit has taken them, and what is refused.
#include "app/game/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace sorori {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<std::string> args;
  std::vector<std::string> toolkit;  // the window system's options, set apart for the toolkit
  Action action;
  std::string error;  // expected part of the refusal
};

void PrintTo(const Case& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << " " << a;
}

class ParseCase : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCase, GameOptions) {
  const Case& c = GetParam();
  const CommandLine cl = parseCommandLine(c.args, gameOptions());
  EXPECT_EQ(cl.action, c.action) << cl.error;
  if (c.action == Action::Refuse) {
    EXPECT_NE(cl.error.find(c.error), std::string::npos) << cl.error;
    EXPECT_EQ(cl.error.find('\n'), std::string::npos) << "one line: " << cl.error;
  } else {
    EXPECT_EQ(cl.toolkit, c.toolkit);
  }
}

// The command line is read once, before the toolkit is made: the window system's options are
// set apart as the toolkit takes them (anywhere, each with its value), and the rest is the
// game's (tests/desktop/command_line.sh plays that through the real toolkit).
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseCase,
    ::testing::Values(
        // Nothing: play.
        Case{{}, {}, Action::Play, ""},
        Case{{"--help"}, {}, Action::Help, ""}, Case{{"-h"}, {}, Action::Help, ""},
        Case{{"--version"}, {}, Action::Version, ""},
        // Help wins over the version and over any mistake on the same line.
        Case{{"--version", "--help"}, {}, Action::Help, ""},
        Case{{"--bogus", "--version"}, {}, Action::Version, ""},
        Case{{"stray", "--help"}, {}, Action::Help, ""},
        Case{{"--help", "--record"}, {}, Action::Help, ""},
        // The window system's options go to the toolkit with their values, in one dash or
        // two, whatever their values look like.
        Case{{"-platform", "offscreen", "--version"}, {"-platform", "offscreen"}, Action::Version, ""},
        Case{{"-platform", "offscreen"}, {"-platform", "offscreen"}, Action::Play, ""},
        Case{{"-qwindowtitle", "--help"}, {"-qwindowtitle", "--help"}, Action::Play, ""},
        Case{{"--platform", "--help"}, {"--platform", "--help"}, Action::Play, ""},
        Case{{"-reverse", "--version"}, {"-reverse"}, Action::Version, ""},
        Case{{"--style=fusion", "--record", "a.scn", "-stylesheet", "s.qss"},
             {"--style=fusion", "-stylesheet", "s.qss"},
             Action::Play,
             ""},
        Case{{"-display", ":1", "--replay", "r.scn", "-reverse"}, {"-display", ":1", "-reverse"}, Action::Play, ""},
        // ...taken wherever they stand, as the toolkit takes them: here the value the game
        // would have read as its own.
        Case{{"--record", "-style", "fusion"}, {}, Action::Refuse, "option '--record' needs a value"},
        // The toolkit takes no joined value where it takes none (-platform=x is nobody's).
        Case{{"-platform=offscreen", "--help"}, {}, Action::Help, ""},
        Case{{"-platform=offscreen"}, {}, Action::Refuse, "unknown option \"-platform=offscreen\""},
        // Whatever is not the toolkit's and not the game's is refused.
        Case{{"-unknown-to-us", "stray"}, {}, Action::Refuse, "unknown option \"-unknown-to-us\""},
        Case{{"--fullscreen"}, {}, Action::Refuse, "unknown option \"--fullscreen\""},
        Case{{"-platform", "offscreen", "-fullscreen"}, {}, Action::Refuse, "unknown option \"-fullscreen\""},
        Case{{"level2"}, {}, Action::Refuse, "unexpected argument \"level2\""},
        Case{{"-"}, {}, Action::Refuse, "unexpected argument \"-\""},
        Case{{"--"}, {}, Action::Refuse, "unknown option \"--\""},
        Case{{"--help=yes", "--bogus"}, {}, Action::Refuse, "option '--help' takes no value"},
        Case{{"--version=1"}, {}, Action::Refuse, "option '--version' takes no value"},
        Case{{"--force=1", "--record", "a.scn"}, {}, Action::Refuse, "option '--force' takes no value"},
        Case{{"--best", "--best"}, {}, Action::Refuse, "option '--best' given twice"},
        Case{{"--force"}, {}, Action::Refuse, "option '--force' is only for --record"},
        // A value is taken whatever it looks like: "--record -x" records to "-x".
        Case{{"--record", "-x"}, {}, Action::Play, ""},
        Case{{"--record", "--help"}, {}, Action::Play, ""},
        // --submit URL [FILE] sends a run and exits: a board's address, once, alone.
        Case{{"--submit", "http://127.0.0.1:8080", "a.scn"}, {}, Action::Play, ""},
        Case{{"--submit", "https://board.example/", "--player", "あき"}, {}, Action::Play, ""},
        Case{{"--submit"}, {}, Action::Refuse, "option '--submit' needs a value"},
        Case{{"--submit", "board.example"}, {}, Action::Refuse, "needs the board's http:// or https:// address"},
        Case{{"--submit", "a.scn", "http://b"}, {}, Action::Refuse, "needs the board's http:// or https:// address"},
        Case{{"--submit", "http://a", "--submit=http://b"}, {}, Action::Refuse, "option '--submit' given twice"},
        Case{{"--submit", "http://a", "a.scn", "stray"}, {}, Action::Refuse, "unexpected argument \"stray\""},
        Case{{"--submit", "http://a", "--record", "r.scn"}, {}, Action::Refuse, "not with --record"},
        Case{{"--ghost", "best", "--submit", "http://a"}, {}, Action::Refuse, "not with --ghost"},
        Case{{"--player", "あき"}, {}, Action::Refuse, "option '--player' is only for --submit"},
        Case{{"--submit", "http://a", "--player"}, {}, Action::Refuse, "option '--player' needs a value"},
        // The first mistake is the one named.
        Case{{"--one", "--two"}, {}, Action::Refuse, "\"--one\""},
        Case{{"stray", "--one"}, {}, Action::Refuse, "unexpected argument \"stray\""}));

// A table with an option that takes a value, as options are added to the game.
constexpr GameOption kWithValue[] = {
    {"help", "", "print this help and exit"},
    {"version", "", "print the version and exit"},
    {"load", "FILE", "read FILE first"},
    {"quiet", "", "say nothing"},
};

TEST(CommandLine, OptionValuesInBothSpellings) {
  const std::vector<std::string> args{"--load", "a b.txt", "--quiet"};
  const CommandLine cl = parseCommandLine(args, kWithValue);
  EXPECT_EQ(cl.action, Action::Play);
  EXPECT_TRUE(cl.toolkit.empty());
  ASSERT_TRUE(cl.has("load"));
  EXPECT_EQ(cl.values.at("load"), "a b.txt");
  EXPECT_TRUE(cl.has("quiet"));
  EXPECT_FALSE(cl.has("help"));

  const std::vector<std::string> joined{"--load=--quiet"};
  const CommandLine j = parseCommandLine(joined, kWithValue);
  EXPECT_EQ(j.values.at("load"), "--quiet");
  EXPECT_FALSE(j.has("quiet"));

  // The value after the option is taken whatever it looks like.
  const std::vector<std::string> dashed{"--load", "--quiet"};
  EXPECT_EQ(parseCommandLine(dashed, kWithValue).values.at("load"), "--quiet");
}

TEST(CommandLine, SubmitTakesTheBoardAndAnOptionalFile) {
  const std::vector<std::string> both{"--submit", "http://127.0.0.1:8080", "a b.scn", "--player", "あき"};
  const CommandLine cl = parseCommandLine(both, gameOptions());
  ASSERT_EQ(cl.action, Action::Play) << cl.error;
  EXPECT_EQ(cl.values.at("submit"), "http://127.0.0.1:8080");
  EXPECT_EQ(cl.more.at("submit"), "a b.scn");
  EXPECT_EQ(cl.values.at("player"), "あき");
  const std::vector<std::string> alone{"--submit=http://127.0.0.1:8080"};
  const CommandLine best = parseCommandLine(alone, gameOptions());
  ASSERT_EQ(best.action, Action::Play) << best.error;
  EXPECT_FALSE(best.more.contains("submit"));
  EXPECT_NE(usageText(gameOptions()).find("--submit URL [FILE]"), std::string::npos);
}

TEST(CommandLine, OptionValueErrors) {
  const std::vector<std::vector<std::string>> bad{{"--load"}, {"--load", "a", "--load", "b"}};
  const std::vector<std::string> why{"option '--load' needs a value", "option '--load' given twice"};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const CommandLine cl = parseCommandLine(bad[i], kWithValue);
    EXPECT_EQ(cl.action, Action::Refuse);
    EXPECT_NE(cl.error.find(why[i]), std::string::npos) << cl.error;
  }
}

TEST(CommandLine, UsageListsEveryOptionOfTheTable) {
  const std::string text = usageText(kWithValue);
  EXPECT_EQ(text.rfind("usage: sorori-maze ", 0), 0u) << text;
  for (const GameOption& o : kWithValue) {
    EXPECT_NE(text.find("--" + std::string(o.name)), std::string::npos) << o.name;
    EXPECT_NE(text.find(std::string(o.help)), std::string::npos) << o.help;
  }
  EXPECT_NE(text.find("--load FILE"), std::string::npos);
}

TEST(CommandLine, ValuesComeBackByteForByte) {
  // A file name need not be UTF-8; the parser must not turn it into another name.
  const std::vector<std::string> names{"\xff\xfe.scn", "ソロリ.scn", std::string("a\x01b", 3), "--load"};
  for (const std::string& name : names) {
    const std::vector<std::string> args{"--load", name};
    const CommandLine cl = parseCommandLine(args, kWithValue);
    ASSERT_EQ(cl.action, Action::Play) << name;
    EXPECT_EQ(cl.values.at("load"), name);
    const std::vector<std::string> joined{"--load=" + name};
    EXPECT_EQ(parseCommandLine(joined, kWithValue).values.at("load"), name);
  }
}

TEST(CommandLine, VersionNamesProgramVersionAndLicence) {
  const std::string text = versionText();
  EXPECT_EQ(text.rfind(std::string("sorori-maze ") + SORORI_VERSION + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("Copyright"), std::string::npos);
  EXPECT_NE(text.find("MIT"), std::string::npos);
}

TEST(CommandLine, RefusedArgumentsAreShownSafely) {
  const struct {
    std::string in, error;
  } cases[] = {
      {"--\x1b]0;owned\x07", "unknown option \"--\\x1b]0;owned\\x07\""},  // a terminal escape stays inert
      {"a\nb", "unexpected argument \"a\\nb\""},
      {"\x7f", "unexpected argument \"\\x7f\""},
      {"ソロリ", "unexpected argument \"ソロリ\""},                       // valid UTF-8 is kept
      {"\xe3\x82", "unexpected argument \"\\xe3\\x82\""},             // a cut-off sequence is not
      {"\xc2\x9b", "unexpected argument \"\\xc2\\x9b\""},             // nor a C1 control
      {std::string(5000, 'a'), "unexpected argument \"" + std::string(200, 'a') + "…\""},  // nor all of a long one
  };
  for (const auto& c : cases) {
    const std::vector<std::string> args{c.in};
    EXPECT_EQ(parseCommandLine(args, gameOptions()).error, c.error) << c.in;
  }
}

TEST(CommandLine, NamesDisplay) {
  const std::vector<std::vector<std::string>> yes{{"-platform", "offscreen"}, {"--display", ":1"}, {"-display", ":0"}};
  const std::vector<std::vector<std::string>> no{{}, {"--help"}, {"--record", "platform"}, {"-platformtheme", "x"}};
  for (const auto& a : yes) EXPECT_TRUE(parseCommandLine(a, gameOptions()).namesDisplay()) << a[0];
  for (const auto& a : no) EXPECT_FALSE(parseCommandLine(a, gameOptions()).namesDisplay()) << (a.empty() ? "" : a[0]);
}

// What the toolkit was given and left is refused in the same words (-display on Wayland).
TEST(CommandLine, WhatTheToolkitLeavesIsRefused) {
  ToolkitArguments given("sorori-maze", {"-display", ":0"});
  ASSERT_EQ(given.argc(), 3);
  EXPECT_EQ(given.argv()[3], nullptr);
  EXPECT_EQ(given.leftOver(), "unknown option \"-display\"");
  // The toolkit takes an option by moving what follows over it and counting one less.
  given.argv()[1] = given.argv()[3];
  given.argc() = 1;
  EXPECT_EQ(given.leftOver(), std::nullopt);
}

}  // namespace
}  // namespace sorori
