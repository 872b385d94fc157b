// The scenario language as the driver and the real-window replay read it.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "script/reader.h"
#include "script/scenario.h"
#include "script/text.h"

namespace sorori::scenario {
namespace {

using namespace std::string_literals;

TEST(ScenarioLanguage, ReadsEveryCommandAndItsArguments) {
  // An expected Command is written as verb, line number, count, then two coordinates; members left
  // off keep their defaults. tick and wait use the count, while move, click and resize leave it 0
  // and use the pair. The rows also pin reading rules: 007 is decimal 7, -0 equals 0, a comment
  // may follow a word without a space, and a trailing carriage return, vertical tab or form feed
  // is dropped.
  struct Row {
    std::string text;
    Command want;
  } rows[] = {
      {"tick 3", {Verb::Tick, 1, 3}},
      {"wait 0", {Verb::Wait, 1, 0}},
      {"tick 225000", {Verb::Tick, 1, 225000}},  // one hour
      {"wait 3600000", {Verb::Wait, 1, 3600000}},
      {"  wait\t007  # a comment", {Verb::Wait, 1, 7}},
      {"move -15 30\r", {Verb::Move, 1, 0, -15, 30}},
      {"click -2147483648 2147483647", {Verb::Click, 1, 0, std::numeric_limits<int>::min(), 2147483647}},
      {"move -0 0", {Verb::Move, 1, 0, 0, 0}},
      {"press", {Verb::Press, 1}},
      {"release", {Verb::Release, 1}},
      {"resize 0 2147483647", {Verb::Resize, 1, 0, 0, 2147483647}},
      {"close", {Verb::Close, 1}},
      {"dump#> screen = \"タイトル\"", {Verb::Dump, 1}},
      {"\vdump\f", {Verb::Dump, 1}},
  };
  for (const Row& r : rows) {
    const auto got = parseLine(r.text, 1);
    // The message operands are evaluated when the assertion fails, so std::get<Fault> is not
    // reached for a line that parsed to a Command.
    ASSERT_TRUE(std::holds_alternative<Command>(got)) << r.text << ": " << std::get<Fault>(got).what;
    EXPECT_EQ(std::get<Command>(got), r.want) << r.text;
  }
  // Blank is a third outcome beside Command and Fault. A "#>" expectation line counts as a comment
  // here, so it gives no command either.
  for (const char* blank : {"", "   \t", "# only a comment", "  #> t_ms = 0"}) {
    EXPECT_TRUE(std::holds_alternative<Blank>(parseLine(blank, 1))) << blank;
  }
}

TEST(ScenarioLanguage, TickAndWaitSpanVirtualTime) {
  // With 225000 periods to the hour a period is 16 ms, so tick 10 spans 160 ms. A command that
  // moves the mouse takes no virtual time.
  EXPECT_EQ(std::get<Command>(parseLine("tick 10", 1)).spanMs(), 10 * rt::Runtime::kMinimumTimerPeriodMs);
  EXPECT_EQ(std::get<Command>(parseLine("wait 1234", 1)).spanMs(), 1234);
  EXPECT_EQ(std::get<Command>(parseLine("move 5 5", 1)).spanMs(), 0);
}

TEST(ScenarioLanguage, LongWaitsAreWrittenWithinTheBound) {
  // One millisecond over the bound needs at least two wait lines. The last value, 2^40 =
  // 1099511627776 ms, does not fit in 32 bits and takes at least 305420 waits of up to 3600000 ms,
  // so the sum is kept in 64 bits.
  for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{1}, kMaxSpanMs, kMaxSpanMs + 1, std::int64_t{1} << 40}) {
    std::istringstream in(waitLines(ms));
    const auto script = readScript(in, "s");
    ASSERT_TRUE(std::holds_alternative<std::vector<Command>>(script)) << std::get<Fault>(script).describe();
    std::int64_t total = 0;
    for (const Command& c : std::get<std::vector<Command>>(script)) {
      EXPECT_EQ(c.verb, Verb::Wait);
      // No zero wait may be written, so for 0 ms the script has to be empty: this loop then does
      // not run and the total stays 0.
      EXPECT_GT(c.count, 0);
      total += c.spanMs();
    }
    EXPECT_EQ(total, ms);
  }
}

// A command written by the language's own syntax reads back as the same command, at each
// end of its range.
TEST(ScenarioLanguage, AWrittenCommandReadsBackAsItself) {
  constexpr int kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
  const Command commands[] = {
      {Verb::Tick, 1, 1},           {Verb::Tick, 1, kMaxTicks},
      {Verb::Wait, 1, 0},           {Verb::Wait, 1, kMaxSpanMs},
      {Verb::Move, 1, 0, -1, -1},   {Verb::Move, 1, 0, kIntMin, kIntMax},
      {Verb::Click, 1, 0, 4920, 3960}, {Verb::Resize, 1, 0, 0, kIntMax},
      {Verb::Press, 1},             {Verb::Release, 1},
      {Verb::Close, 1},             {Verb::Dump, 1},
  };
  for (const Command& c : commands) {
    const std::string line = lineOf(c);
    ASSERT_TRUE(line.ends_with('\n')) << line;
    // The first line feed found must also be the last character, so one command makes exactly one
    // line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    // The line feed is cut off through a view into line, which therefore has to stay alive and
    // unchanged while it is parsed.
    auto read = parseLine(std::string_view(line).substr(0, line.size() - 1), 1);
    ASSERT_TRUE(std::holds_alternative<Command>(read)) << line;
    EXPECT_EQ(std::get<Command>(read), c) << line;
  }
}

// Each fault names the command and what is wrong, in one line, its text shown safely.
TEST(ScenarioLanguage, FaultsNameTheCommandAndTheFault) {
  // A number that fits 64 bits but breaks the range is shown bare, as in 1099511627776; one too
  // large even for that, 99999999999999999999, is quoted as text. The NUL rows need the s suffix,
  // since a plain literal would end at the NUL, and they show that a NUL is refused even inside a
  // comment. The byte-order mark is a separate literal because the d of dump would otherwise be
  // read as another hex digit of \xBF.
  struct Row {
    std::string text;
    std::string what;
  } rows[] = {
      {"jump 1 2", "unknown command \"jump\""},
      {"Dump", "unknown command \"Dump\""},
      {"tick", "tick: wants 1 argument (tick N), got 0"},
      {"move 1 2 3", "move: wants 2 arguments (move X Y), got 3"},
      {"press now", "press: takes no arguments, got 1"},
      {"wait 10ms", "wait: \"10ms\" is not a whole number"},
      {"click a 1", "click: \"a\" is not a whole number"},
      {"move 1 +2", "move: \"+2\" is not a whole number"},
      {"tick 0", "tick: 0 is out of range: 1 to 225000 periods (one hour at most)"},
      {"tick 225001", "tick: 225001 is out of range: 1 to 225000 periods (one hour at most)"},
      {"wait 3600001", "wait: 3600001 is out of range: 0 to 3600000 ms (one hour at most)"},
      {"wait 1099511627776", "wait: 1099511627776 is out of range: 0 to 3600000 ms (one hour at most)"},
      {"resize -1 100", "resize: -1 is out of range: 0 to 2147483647"},
      {"move 2147483648 0", "move: 2147483648 is out of range: -2147483648 to 2147483647"},
      {"wait 99999999999999999999",
       "wait: \"99999999999999999999\" is out of range: 0 to 3600000 ms (one hour at most)"},
      {"\x1b[2Jdump", "unknown command \"\\x1b[2Jdump\""},
      {"\xEF\xBB\xBF" "dump", "the line holds a byte-order mark: \"\\xef\\xbb\\xbfdump\""},
      {"du\0mp"s, "the line holds a NUL byte: \"du\\x00mp\""},
      {"dump # \0"s, "the line holds a NUL byte: \"dump # \\x00\""},
  };
  for (const Row& r : rows) {
    const auto got = parseLine(r.text, 7);
    ASSERT_TRUE(std::holds_alternative<Fault>(got)) << r.text;
    const Fault& f = std::get<Fault>(got);
    EXPECT_EQ(f.what, r.what);
    // describe() puts the line number handed to parseLine in front of the same text.
    EXPECT_EQ(f.describe(), "line 7: " + r.what);
  }
}

TEST(ScenarioText, ShownEscapesWhatATerminalWouldObeyAndShortens) {
  // In the malformed row the bytes that form no character are escaped one by one, and the "("
  // after the broken lead byte stays readable. "2J" is a separate literal because the 2 would
  // otherwise extend the hex escape.
  struct Row {
    std::string in;
    std::string want;
  } rows[] = {
      {"dump", "\"dump\""},
      {"ソロリメイズ", "\"ソロリメイズ\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\r\x7f\x01", "\"\\t\\n\\r\\x7f\\x01\""},
      {"\xC2\x9B" "2J", "\"\\xc2\\x9b2J\""},          // the one-byte CSI of C1
      {"\xEF\xBB\xBF", "\"\\xef\\xbb\\xbf\""},        // byte-order mark
      {"\xFF\xC3(\xE3\x82", "\"\\xff\\xc3(\\xe3\\x82\""},  // not UTF-8, a sequence cut short
      {"\xC0\xAF", "\"\\xc0\\xaf\""},                  // an overlong '/'
      {"\xED\xA0\x80", "\"\\xed\\xa0\\x80\""},         // a surrogate
  };
  for (const Row& r : rows) EXPECT_EQ(shown(r.in), r.want) << r.in;

  // Sixty characters still appear whole; the sixty-first is replaced by an ellipsis inside the
  // quotes.
  EXPECT_EQ(shown(std::string(60, 'a')), "\"" + std::string(60, 'a') + "\"");
  EXPECT_EQ(shown(std::string(61, 'a')), "\"" + std::string(60, 'a') + "…\"");
  // Characters, not bytes, are counted, and none is cut in half.
  std::string kana;
  // This makes 90 characters of three bytes each, of which the first 60, or 180 bytes, are
  // expected back.
  for (int i = 0; i < 30; ++i) kana += "メイズ";
  std::string first60;
  for (int i = 0; i < 20; ++i) first60 += "メイズ";
  EXPECT_EQ(shown(kana), "\"" + first60 + "…\"");
  // Even with sixty escapes kept, each written as the four bytes \x1b, the result is 240 bytes
  // plus two quotes and a three-byte ellipsis, 245 in all.
  EXPECT_LT(shown(std::string(10'000'000, '\x1b')).size(), 300u);
}

TEST(ScenarioText, TrimAndWords) {
  // trim works on the ends alone: the double space inside and the comment stay.
  EXPECT_EQ(trim(" \t dump  #x \r\n"), "dump  #x");
  EXPECT_EQ(trim(" \t\r\n"), "");
  EXPECT_EQ(words("  move\t10   20 \v"), (std::vector<std::string_view>{"move", "10", "20"}));
  EXPECT_TRUE(words(" \f ").empty());
}

// A stream buffer whose reads fail after its text, as a file on a broken disk does.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string text) : text_(std::move(text)) {
    // The read area must point into the member, not the parameter, whose text has been moved away.
    // Once it is used up, the next read calls underflow().
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Returning end-of-file would look like a normal end of the text; throwing makes the read fail
  // and carries EIO as the reason.
  int_type underflow() override { throw std::system_error(EIO, std::generic_category(), "read"); }

 private:
  std::string text_;
};

// The comment lines before the first command are kept, with their line numbers: where a
// file says what it is. Nothing after a command, and no more than the bound.
TEST(ScenarioReader, KeepsTheOpeningCommentLines) {
  std::string many;
  std::vector<std::pair<std::int64_t, std::string>> bound;
  for (std::size_t i = 0; i < Reader::kOpeningLines + 2; ++i) {
    many += "# " + std::to_string(i) + "\n";
    if (i < Reader::kOpeningLines) bound.emplace_back(i + 1, "# " + std::to_string(i));
  }
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::pair<std::int64_t, std::string>> kept;
  };
  const Row rows[] = {
      {"before the first command", "# one\n\n  # two\nwait 1\n# three\n", {{1, "# one"}, {3, "  # two"}}},
      {"none", "wait 1\n# one\n", {}},
      {"a line too long to keep", "# " + std::string(Reader::kOpeningBytes, 'x') + "\n# short\nwait 1\n", {{2, "# short"}}},
      {"the bound", many + "wait 1\n", bound},
  };
  for (const Row& r : rows) {
    std::istringstream in(r.text);
    Reader reader(in, "s");
    // Reading on to the end, past the first command, shows that later comments such as "# three"
    // are not added.
    while (std::holds_alternative<Command>(reader.next())) {
    }
    std::vector<std::pair<std::int64_t, std::string>> kept;
    for (const Reader::Comment& c : reader.opening()) kept.emplace_back(c.line, c.text);
    EXPECT_EQ(kept, r.kept) << r.what;
  }
}

TEST(ScenarioReader, CountsEveryLineAndStopsAtTheFirstFault) {
  std::istringstream in("# heading\n\ndump\ntick 2\r\n  \nmove 1\ndump\n");
  Reader reader(in, "the script");
  auto a = reader.next();
  ASSERT_TRUE(std::holds_alternative<Command>(a));
  EXPECT_EQ(std::get<Command>(a).line, 3);
  auto b = reader.next();
  ASSERT_TRUE(std::holds_alternative<Command>(b));
  EXPECT_EQ(std::get<Command>(b).line, 4);
  auto c = reader.next();
  ASSERT_TRUE(std::holds_alternative<Fault>(c));
  EXPECT_EQ(std::get<Fault>(c).line, 6);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reader.next()));
  EXPECT_EQ(reader.lines(), 6);
}

TEST(ScenarioReader, WholeScriptAsData) {
  std::istringstream in("wait 5\nclick 10 20\ndump");  // the last line has no line feed
  const auto script = readScript(in, "the script");
  ASSERT_TRUE(std::holds_alternative<std::vector<Command>>(script));
  EXPECT_EQ(std::get<std::vector<Command>>(script),
            (std::vector<Command>{{Verb::Wait, 1, 5}, {Verb::Click, 2, 0, 10, 20}, {Verb::Dump, 3}}));

  // An empty script is a valid one without commands, not a fault.
  std::istringstream empty("");
  EXPECT_TRUE(std::get<std::vector<Command>>(readScript(empty, "x")).empty());
}

TEST(ScenarioReader, AFailedReadIsAFaultWithItsReason) {
  FailingInput buf("dump\n");
  std::istream in(&buf);
  Reader reader(in, "\"broken.scn\"");
  // The command before the failure is still delivered; the fault comes with the next read and
  // names the source as it was given, without a line number.
  EXPECT_TRUE(std::holds_alternative<Command>(reader.next()));
  const auto f = reader.next();
  ASSERT_TRUE(std::holds_alternative<Fault>(f));
  // The reason is taken from the error category because its wording depends on the platform.
  EXPECT_EQ(std::get<Fault>(f).describe(), "cannot read \"broken.scn\": " + std::generic_category().message(EIO));
}

TEST(ScenarioReader, AnOverlongLineIsRefusedUnread) {
  // Spaces and dump add up to exactly kMaxLineBytes, so the line feed is not counted.
  std::istringstream fits(std::string(kMaxLineBytes - 4, ' ') + "dump\n");
  EXPECT_TRUE(std::holds_alternative<Command>(Reader(fits, "s").next()));
  // This line is four bytes over. Trimming would leave a short dump, so the limit applies to the
  // raw line.
  std::istringstream over(std::string(kMaxLineBytes, ' ') + "dump\n");
  const auto f = Reader(over, "s").next();
  ASSERT_TRUE(std::holds_alternative<Fault>(f));
  EXPECT_EQ(std::get<Fault>(f).describe(),
            "line 1: the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
}

}  // namespace
}  // namespace sorori::scenario
