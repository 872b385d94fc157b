#include "app/runs/run_format.h"

#include "script/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorori {
namespace {

using Kind = rt::Input::Kind;

TEST(ScenarioLines, EachInputIsOneCommandAfterTheExactWait) {
  struct Case {
    rt::Input input;
    std::string lines;
  };
  // One stream of inputs from a recording that starts at 100 ms.
  const std::vector<Case> cases = {
      {{Kind::Move, 4920, 3960, 100}, "move 4920 3960\n"},          // at the start: no wait
      {{Kind::Press, 0, 0, 117}, "wait 17\npress\n"},
      {{Kind::Release, 0, 0, 117}, "release\n"},                    // the same instant
      {{Kind::Move, -15, 7000, 118}, "wait 1\nmove -15 7000\n"},    // outside, as reported
      {{Kind::Leave, 0, 0, 5118}, "wait 5000\nmove -1 -1\n"},       // left: a point outside
      {{Kind::Resize, 9975, 7665, 5200}, "wait 82\nresize 9975 7665\n"},
      // Two hours and a bit idle: each wait within the language's limit (one hour).
      {{Kind::Close, 0, 0, 5200 + 2 * 3'600'000 + 7}, "wait 3600000\nwait 3600000\nwait 7\nclose\n"},
  };
  ASSERT_EQ(scenario::kMaxSpanMs, 3'600'000);
  ScenarioLines lines(100);
  for (const Case& c : cases) {
    EXPECT_EQ(lines.lines(c.input), c.lines) << "input at " << c.input.t;
    EXPECT_EQ(lines.last(), c.input.t);
  }
}

TEST(ScenarioLines, HeaderIsCommentLinesOnly) {
  // A version or screen name holding a line feed must not start a line of its own.
  const std::string h = ScenarioLines::header("1.0.0\nclose", "2026-12-18T18:52:29Z", "タイトル\rmove 1 1");
  EXPECT_NE(h.find("sorori-maze 1.0.0 close, 2026-12-18T18:52:29Z"), std::string::npos) << h;
  EXPECT_NE(h.find("タイトル move 1 1"), std::string::npos) << h;
  std::size_t start = 0;
  int count = 0;
  while (start < h.size()) {
    const std::size_t end = h.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the header ends in a line feed";
    EXPECT_EQ(h[start], '#') << h.substr(start, end - start);
    EXPECT_EQ(h.substr(start, end - start).find('\r'), std::string::npos);
    start = end + 1;
    ++count;
  }
  EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace sorori
