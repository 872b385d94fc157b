// What the board makes of a run by replaying it: the stored winning run and runs edited from
// it, and the board's rule of a pointer passing through a block between two reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/verify.h"

namespace sorori::board {
namespace {

std::string winningRun() {
  std::ifstream in(SORORI_SOURCE_DIR "/tests/scenarios/solver/winning_run.scn", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `text` with the first line that starts with `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  const std::size_t end = text.find('\n', at);
  return text.replace(at, end - at, to);
}

TEST(VerifyRun, TheWinningRunClearsAtItsTimeWithEveryCheckpoint) {
  const Verdict v = verifyRun(winningRun());
  ASSERT_FALSE(v.fault) << *v.fault;
  EXPECT_TRUE(v.cleared);
  EXPECT_EQ(v.clearSeconds, 9);
  EXPECT_EQ(v.lengthMs, 9152);  // its opening line: 9.152 s from the S mark to the E mark
  ASSERT_EQ(v.splits.size(), 12u);
  for (std::size_t i = 1; i < v.splits.size(); ++i) EXPECT_LT(v.splits[i - 1], v.splits[i]);
  EXPECT_LT(v.splits.back(), v.lengthMs);
  EXPECT_TRUE(v.fair);
}

TEST(VerifyRun, WhatTheFileSaysOfItselfCountsForNothing) {
  const std::string run = edited(winningRun(), "# A winning run", "# best: 3 s, a winning run in 3.000 s");
  const Verdict v = verifyRun(run);
  EXPECT_TRUE(v.cleared);
  EXPECT_EQ(v.clearSeconds, 9);
  EXPECT_EQ(v.lengthMs, 9152);
}

TEST(VerifyRun, AStrokeThroughAWallBetweenTwoReportsIsVerifiedButNotFair) {
  // At (360, 5520), left of the wall Command1(1) at [480, 735) x [4440, 6135): one report
  // beyond it at (800, 5520) and one back, both clear of every block, in the same moment.
  std::string run = winningRun();
  const std::string from = "move 360 5520\n";
  const std::size_t at = run.find(from);
  ASSERT_NE(at, std::string::npos);
  run.insert(at + from.size(), "move 800 5520\nmove 360 5520\n");
  const Verdict v = verifyRun(run);
  ASSERT_FALSE(v.fault) << *v.fault;
  EXPECT_TRUE(v.cleared);
  EXPECT_FALSE(v.fair);
  EXPECT_EQ(v.unfairBlock, "Command1(1)");
  // Two ticks after the S mark: the line after the one it follows.
  EXPECT_EQ(v.unfairTick, 2);
  EXPECT_EQ(v.unfairLine, 18);
}

TEST(VerifyRun, ARunThatIsNotClearedIsRefusedWithTheFault) {
  const std::string win = winningRun();
  struct Case {
    std::string name, run, fault;
  } cases[] = {
      {"a line the driver refuses", edited(win, "move 360 5520", "move 360"), "line "},
      {"onto a wall: the game ends the run", edited(win, "move 360 5520", "move 0 0"), "ゲームオーバー"},
      {"never on the course", "tick 1\n", "never comes to the course"},
      {"on the course, never on the S mark", "click 4920 3960\ntick 1\nmove 360 5000\ntick 1\n", "never passes the S mark"},
      {"the course but no clear", win.substr(0, win.find("# --- The left maze")), "ends on the course"},
      {"nothing but NUL bytes", std::string(4096, '\0'), "line 1"},
      {"empty", "", "never comes to the course"},
  };
  for (const Case& c : cases) {
    const Verdict v = verifyRun(c.run);
    EXPECT_FALSE(v.cleared) << c.name;
    ASSERT_TRUE(v.fault) << c.name;
    EXPECT_NE(v.fault->find(c.fault), std::string::npos) << c.name << ": " << *v.fault;
  }
}

TEST(PassesThrough, InByOneSideOutByTheOpposite) {
  // A block at [100, 200) x [100, 200).
  struct Case {
    int x0, y0, x1, y1;
    bool through;
  } cases[] = {
      {50, 150, 250, 150, true},    // left to right
      {150, 50, 150, 250, true},    // top to bottom
      {250, 260, 50, 40, true},     // bottom-right to top-left, through both opposite pairs' sides
      {50, 150, 150, 250, false},   // in by the left, out by the bottom: round a corner
      {50, 150, 150, 150, false},   // ends inside: the game sees that itself
      {50, 50, 250, 50, false},     // above it
      {50, 150, 99, 150, false},    // short of it
      {100, 50, 100, 250, false},   // along its left edge
      {150, 50, 150, 99, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(passesThrough(c.x0, c.y0, c.x1, c.y1, 100, 100, 100, 100), c.through)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}

}  // namespace
}  // namespace sorori::board
