/*
 * Holds the script driver to its contract: exit code 0 or 2, dumps alone on the output, and one
 * line on the error stream for a fault. Scripts mostly go through runScenario, which collects both
 * streams and parses the dumps; the line-count test calls runScript on its own stream buffer, and
 * the byte-level test calls dumpLine directly. Times are virtual milliseconds, so hour-long waits
 * need no real waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver/script_driver.h"
#include "script/scenario.h"
#include "tests/support/scenario.h"

namespace sorori::test {
namespace {

TEST(ScriptDriver, UnreadableLinesExitTwoNamingTheLine) {
  struct Row {
    const char* script;
    const char* lineNo;
  } rows[] = {
      {"dump\njump 1 2\n", "line 2"},
      {"tick 0\n", "line 1"},            // at least one period
      {"tick -3\n", "line 1"},
      {"tick\n", "line 1"},
      {"wait 10ms\n", "line 1"},
      {"# note\n\nmove 10\n", "line 3"},
      {"move 1 2 3\n", "line 1"},
      {"click a b\n", "line 1"},
      {"press now\n", "line 1"},
      {"resize -1 100\n", "line 1"},
      {"move 99999999999 0\n", "line 1"},
      {"dump extra\n", "line 1"},
  };
  for (const Row& r : rows) {
    const ScriptResult res = runScenario(r.script);
    EXPECT_EQ(res.exitCode, 2) << r.script;
    EXPECT_NE(res.err.find(r.lineNo), std::string::npos) << res.err;
    // One line feed means one message: the driver stops at the first fault and reports nothing
    // after it.
    EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << res.err;
  }
}

// Whatever the line holds, its fault is one short line that names the line and the
// command, with nothing a terminal would obey.
TEST(ScriptDriver, FaultLinesAreShortAndSafeToShow) {
  using namespace std::string_literals;
  // The first two rows bracket the line limit. Ten million # signs are refused for length even
  // though they are only a comment, while the wait of 1000005 bytes is still read, and its number
  // is rejected as out of range and cut to 60 digits. The messages are compared whole, so a change
  // of wording in the parser or the driver shows here.
  struct Row {
    std::string script;
    std::string want;  // the whole message
  } rows[] = {
      {"dump\n" + std::string(10'000'000, '#') + "\n",
       "sorori-script: line 2: the line is longer than " + std::to_string(scenario::kMaxLineBytes) + " bytes\n"},
      {"dump\nwait " + std::string(1'000'000, '9') + "\n",
       "sorori-script: line 2: wait: \"" + std::string(60, '9') + "…\" is out of range: 0 to " +
           std::to_string(scenario::kMaxSpanMs) + " ms (one hour at most)\n"},
      {"\x1b[2J\x1b[31mclose\n", "sorori-script: line 1: unknown command \"\\x1b[2J\\x1b[31mclose\"\n"},
      {"\xEF\xBB\xBF" "dump\n", "sorori-script: line 1: the line holds a byte-order mark: \"\\xef\\xbb\\xbfdump\"\n"},
      {"wait 5\ndu\0mp\n"s, "sorori-script: line 2: the line holds a NUL byte: \"du\\x00mp\"\n"},
      {"click 1 2 3\n", "sorori-script: line 1: click: wants 2 arguments (click X Y), got 3\n"},
      {"close\nwait 5\n", "sorori-script: line 2: wait: the program has ended; only dump may follow\n"},
  };
  for (const Row& r : rows) {
    const ScriptResult res = runScenario(r.script);
    EXPECT_EQ(res.exitCode, 2);
    EXPECT_EQ(res.err, r.want);
  }
}

// `lines` empty lines and then "jump", served without holding them in memory.
class EmptyLinesThenJump : public std::streambuf {
 public:
  // left_ is the number of line feeds still to serve.
  explicit EmptyLinesThenJump(std::int64_t lines) : left_(lines) {}

 protected:
  // Serves the stream in three stages: blocks of line feeds until left_ is 0, then `jump` once,
  // then end of file. For 2^31 lines that is 2048 refills of the same 2^20-byte block, so memory
  // stays at about a mebibyte.
  int_type underflow() override {
    if (left_ > 0) {
      const std::int64_t n = std::min<std::int64_t>(left_, static_cast<std::int64_t>(block_.size()));
      left_ -= n;
      setg(block_.data(), block_.data(), block_.data() + n);
    } else if (!jumped_) {
      jumped_ = true;
      // Five characters, so the terminating NUL of jump_ stays out of the stream, where it would
      // be a fault of its own.
      setg(jump_, jump_, jump_ + 5);
    } else {
      return traits_type::eof();
    }
    // underflow must return the current character without consuming it, so gptr() is read and not
    // advanced.
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::int64_t left_;
  bool jumped_ = false;
  std::string block_ = std::string(1 << 20, '\n');
  char jump_[6] = "jump\n";
};

TEST(ScriptDriver, LineNumbersCountPastTwoToThe31) {
  EmptyLinesThenJump buf(std::int64_t{1} << 31);
  std::istream in(&buf);
  std::ostringstream out, err;
  EXPECT_EQ(runScript(in, out, err), 2);
  EXPECT_EQ(err.str(), "sorori-script: line 2147483649: unknown command \"jump\"\n");
}

TEST(ScriptDriver, OutputIsOnlyDumpsAndCommentsAreIgnored) {
  const ScriptResult res = runScenario("# a comment\n   \ndump # trailing comment\r\nwait 20\ndump\n");
  ASSERT_EQ(res.exitCode, 0) << res.err;
  ASSERT_EQ(res.dumps.size(), 2u);
  // Counted on the raw text because runScenario drops lines that are not JSON; stray output would
  // not show in dumps.
  EXPECT_EQ(std::count(res.out.begin(), res.out.end(), '\n'), 2);
  EXPECT_EQ(res.dumps[0]["t_ms"].asInt(), 0);
  EXPECT_EQ(res.dumps[1]["t_ms"].asInt(), 20);
  EXPECT_TRUE(res.err.empty());
}

TEST(ScriptDriver, DumpShape) {
  const ScriptResult res = runScenario("dump\n");
  ASSERT_EQ(res.dumps.size(), 1u);
  const Json& d = res.dumps[0];
  std::vector<std::string> keys;
  for (const auto& kv : d.asObject()) keys.push_back(kv.first);
  // Comparing against a list checks order as well as names, which works because Json::Object keeps
  // the members as written.
  EXPECT_EQ(keys, (std::vector<std::string>{"t_ms", "screen", "vars", "controls", "window"}));
  EXPECT_EQ(d["vars"].asObject().front().first, "ElapsedSeconds");
  for (const Json& c : d["controls"].asArray()) {
    // The two sets of fields exclude each other: a timer has enabled and interval and none of the
    // visual fields, and any other control has the reverse. Each check therefore fails on a
    // surplus field as well as on a missing one.
    const bool timer = c["kind"].asString() == "timer";
    for (const char* k : {"left", "top", "width", "height", "visible", "caption", "backcolor"}) {
      EXPECT_EQ(c.has(k), !timer) << c.str() << " " << k;
    }
    EXPECT_EQ(c.has("enabled"), timer);
    EXPECT_EQ(c.has("interval"), timer);
  }
}

// The dump's text, byte for byte: no blanks, keys in their order, whole numbers, and the
// dump's own string rule (\b and \f as \u00XX; bytes that are not UTF-8 as they are).
TEST(ScriptDriver, DumpTextByteForByte) {
  using nlohmann::ordered_json;
  // ordered_json's own dump() could not pass these rows: it writes the short forms \b and \f, and
  // by default throws on bytes that are not UTF-8. The explicit length 4 keeps the leading NUL in
  // its string.
  struct Row {
    std::string caption;
    std::string written;
  } rows[] = {
      {"", R"("")"},
      {"ＳＴＡＲＴ 操作説明", "\"ＳＴＡＲＴ 操作説明\""},
      {"say \"no\" \\ /", R"("say \"no\" \\ /")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"\b\f\v", R"("\u0008\u000c\u000b")"},
      {std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
      {"\x7f \xc2\x85", "\"\x7f \xc2\x85\""},               // DEL and a C1 control stay bytes
      {"\xff\xfe \x80 \xe3\x81", "\"\xff\xfe \x80 \xe3\x81\""},  // not UTF-8: as it is
  };
  for (const Row& r : rows) {
    EXPECT_EQ(dumpLine(ordered_json{{"caption", r.caption}}), "{\"caption\":" + r.written + "}\n") << r.written;
    // Keys follow the same string rule as values, so each caption is also tried as a member name.
    EXPECT_EQ(dumpLine(ordered_json{{r.caption, 1}}), "{" + r.written + ":1}\n") << r.written;
  }

  // The largest int64_t must keep all 19 digits, which a detour through double would lose. The
  // minimum is spelled as a subtraction because 2147483648 does not fit an int. Empty objects and
  // arrays must appear as {} and [].
  const ordered_json value = {{"t_ms", std::int64_t{9'223'372'036'854'775'807}},
                              {"screen", nullptr},
                              {"vars", {{"ElapsedSeconds", -2'147'483'647 - 1}, {"b", 0}}},
                              {"controls", {{{"visible", true}, {"enabled", false}}, ordered_json::object()}},
                              {"window", ordered_json::array()}};
  EXPECT_EQ(dumpLine(value),
            R"({"t_ms":9223372036854775807,"screen":null,"vars":{"ElapsedSeconds":-2147483648,"b":0},)"
            R"("controls":[{"visible":true,"enabled":false},{}],"window":[]})"
            "\n");
}

// Closing is a normal end with exit code 0, and dumps may follow it. They keep the usual keys, but
// screen and window are null, controls is an empty array and vars still has one member.
TEST(ScriptDriver, AfterTheEndOnlyDumpIsAllowed) {
  const ScriptResult ended = runScenario("close\ndump\ndump\n");
  ASSERT_EQ(ended.exitCode, 0) << ended.err;
  ASSERT_EQ(ended.dumps.size(), 2u);
  const Json& d = ended.dumps[0];
  EXPECT_TRUE(d["screen"].isNull());
  EXPECT_TRUE(d["window"].isNull());
  EXPECT_TRUE(d["controls"].asArray().empty());
  EXPECT_EQ(d["vars"].asObject().size(), 1u);

  // Tries each other command after the end, a second close included; all are refused at their own
  // line.
  for (const char* cmd : {"tick 1", "wait 5", "move 1 1", "press", "release", "click 1 1", "resize 1 1", "close"}) {
    const ScriptResult res = runScenario(std::string("close\n") + cmd + "\n");
    EXPECT_EQ(res.exitCode, 2) << cmd;
    EXPECT_NE(res.err.find("line 2"), std::string::npos) << res.err;
  }
}

// One tick or wait spans at most an hour of virtual time; longer stretches take several.
TEST(ScriptDriver, AnHourPerTickOrWait) {
  // The limit is per command and not per script: an hour as a wait and an hour as 225000 ticks of
  // 16 ms add up to 7200000 ms.
  const ScriptResult ok = runScenario("wait 3600000\ndump\ntick 225000\ndump\n");
  ASSERT_EQ(ok.exitCode, 0) << ok.err;
  ASSERT_EQ(ok.dumps.size(), 2u);
  EXPECT_EQ(ok.dumps[0]["t_ms"].asInt(), 3'600'000);
  EXPECT_EQ(ok.dumps[1]["t_ms"].asInt(), 7'200'000);
  EXPECT_EQ(ok.dumps[1]["screen"].asString(), "タイトル");

  // One step past each limit, then values beyond 32 bits, which must be refused and not wrap into
  // range.
  for (const char* line : {"wait 3600001", "tick 225001", "wait 1099511627776", "tick 2147483648"}) {
    const ScriptResult res = runScenario(std::string("dump\n") + line + "\ndump\n");
    EXPECT_EQ(res.exitCode, 2) << line;
    // The dump before the fault has been written and the one after it is never run.
    EXPECT_EQ(res.dumps.size(), 1u) << line;
    // Both verbs have four letters, so the first four characters of the line are the command the
    // message must name.
    EXPECT_NE(res.err.find("line 2: " + std::string(line).substr(0, 4) + ": "), std::string::npos) << res.err;
    EXPECT_NE(res.err.find("(one hour at most)"), std::string::npos) << res.err;
  }
}

// The clock adds up over the script: 1 × 16 ms, then 10 × 16 more, gives 176.
TEST(ScriptDriver, TickIsTheMinimumPeriod) {
  const ScriptResult res = runScenario("tick 1\ndump\ntick 10\ndump\n");
  ASSERT_EQ(res.dumps.size(), 2u);
  EXPECT_EQ(res.dumps[0]["t_ms"].asInt(), 16);
  EXPECT_EQ(res.dumps[1]["t_ms"].asInt(), 176);
}

}  // namespace
}  // namespace sorori::test
