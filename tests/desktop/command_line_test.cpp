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
  bool foreign;  // some argument is not the game's: the toolkit must take its own first
  Action action;
  std::string error;  // expected part of the refusal
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.foreign ? "foreign:" : "the game's:");
  for (const std::string& a : c.args) *os << " " << a;
}

class ParseCase : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCase, GameOptions) {
  const Case& c = GetParam();
  const CommandLine cl = parseCommandLine(c.args, gameOptions());
  EXPECT_EQ(cl.action, c.action);
  EXPECT_EQ(cl.foreign, c.foreign);
  if (c.action == Action::Refuse) {
    EXPECT_NE(cl.error.find(c.error), std::string::npos) << cl.error;
    EXPECT_EQ(cl.error.find('\n'), std::string::npos) << "one line: " << cl.error;
  }
}

// Before the toolkit has taken its options, a command line with an argument that is not the
// game's is only known to be foreign; the game reads it again once the toolkit has taken its
// own (tests/desktop/command_line.sh plays that through the real toolkit).
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseCase,
    ::testing::Values(
        // Nothing: play.
        Case{{}, false, Action::Play, ""},
        Case{{"--help"}, false, Action::Help, ""}, Case{{"--version"}, false, Action::Version, ""},
        // Help wins over the version and over any mistake on the same line.
        Case{{"--version", "--help"}, false, Action::Help, ""},
        Case{{"--bogus", "--version"}, true, Action::Version, ""},
        Case{{"stray", "--help"}, true, Action::Help, ""},
        // The window system's options are foreign, so that its value that looks like ours
        // is left for the toolkit to take.
        Case{{"-platform", "offscreen", "--version"}, true, Action::Version, ""},
        Case{{"-qwindowtitle", "--help"}, true, Action::Help, ""},
        Case{{"--platform", "--help"}, true, Action::Help, ""},
        Case{{"-platform=offscreen", "--help"}, true, Action::Help, ""},
        Case{{"-reverse", "--version"}, true, Action::Version, ""},
        Case{{"-unknown-to-us", "stray"}, true, Action::Refuse, "unknown option \"-unknown-to-us\""},
        // Whatever is left after the toolkit and is not ours is refused.
        Case{{"--fullscreen"}, true, Action::Refuse, "unknown option \"--fullscreen\""},
        Case{{"-platform", "offscreen"}, true, Action::Refuse, "unknown option \"-platform\""},
        Case{{"level2"}, true, Action::Refuse, "unexpected argument \"level2\""},
        Case{{"-"}, true, Action::Refuse, "unexpected argument \"-\""},
        Case{{"--"}, true, Action::Refuse, "\"--\""},
        Case{{"--help=yes", "--bogus"}, true, Action::Refuse, "'--help' takes no value"},
        Case{{"--version=1"}, false, Action::Refuse, "'--version' takes no value"},
        // A value is taken whatever it looks like: "--record -x" records to "-x".
        Case{{"--record", "-x"}, false, Action::Play, ""},
        Case{{"--record", "--help"}, false, Action::Play, ""},
        // The first mistake is the one named.
        Case{{"--one", "--two"}, true, Action::Refuse, "\"--one\""},
        Case{{"stray", "--one"}, true, Action::Refuse, "unexpected argument \"stray\""}));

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
  EXPECT_FALSE(cl.foreign);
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

TEST(CommandLine, OptionValueErrors) {
  const std::vector<std::vector<std::string>> bad{{"--load"}, {"--load", "a", "--load", "b"}};
  const std::vector<std::string> why{"'--load' needs a FILE", "'--load' given twice"};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const CommandLine cl = parseCommandLine(bad[i], kWithValue);
    EXPECT_EQ(cl.action, Action::Refuse);
    EXPECT_NE(cl.error.find(why[i]), std::string::npos) << cl.error;
  }
}

TEST(CommandLine, UsageListsEveryOptionOfTheTable) {
  const std::string text = usageText("sorori-maze", kWithValue);
  EXPECT_EQ(text.rfind("Usage: sorori-maze ", 0), 0u) << text;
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

TEST(CommandLine, NamesPlatform) {
  const std::vector<std::vector<std::string>> yes{{"-platform", "offscreen"}, {"--display=:1"}, {"-display", ":0"}};
  const std::vector<std::vector<std::string>> no{{}, {"--help"}, {"platform"}, {"-platformtheme", "x"}};
  for (const auto& a : yes) EXPECT_TRUE(namesPlatform(a)) << a[0];
  for (const auto& a : no) EXPECT_FALSE(namesPlatform(a)) << (a.empty() ? "" : a[0]);
}

}  // namespace
}  // namespace sorori
