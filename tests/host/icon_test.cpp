/*
 * Checks the window icon in two ways: sampled rows are compared pixel by pixel with a hand-written
 * drawing, and the colours of the whole image are tallied. Both tests convert the icon afresh and
 * read their expected colours from one letter key. The rows pin down where shapes lie, while the
 * tally notices a changed colour count in rows that are not sampled.
 */
#include <map>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "app/window_icon.h"
#include "runtime/qt/renderer.h"

namespace {

// Rows of the icon written out by hand, one letter a pixel:
// . transparent, B blue, N navy, Y yellow, K black, R red, M maroon.
const std::map<char, QRgb> kKey{
    {'.', 0x00000000u}, {'B', 0xFF0000FFu}, {'N', 0xFF000080u}, {'Y', 0xFFFFFF00u},
    {'K', 0xFF000000u}, {'R', 0xFFFF0000u}, {'M', 0xFF800000u},
};

// One sampled row: y counts down from the top, and pixels needs exactly 48 letters, one per
// column.
struct Row {
  int y;
  std::string pixels;
};

// Several samples sit on either side of an edge: row 7 is the last of the upper blue arm, row 8
// the first of the navy centre.
const Row kRows[] = {
    {0, ".........BBBBBBBB..............................."},
    {7, ".........BBBBBBBB..............................."},
    {8, "........NNNNNNNNNN.............................."},
    {12, "BBBBBBBBNNNNNNNNNNBBBBBBBB......................"},
    {17, "........NNNNNNNNNN.............................."},
    {19, ".........BBBBBBBB...YYYYYYYY...................."},
    {21, ".........BBBBBBBB...YYKKKKYY...................."},
    {22, ".........BBBBBBBB...YYKYYYYY...RRRRRRRR........."},
    {23, ".........BBBBBBBB...YYKKKYYY...RRRRRRRR........."},
    {25, ".........BBBBBBBB...YYKKKKYY...RRRRRRRR........."},
    {26, "....................YYYYYYYY...RRRRRRRR........."},
    {28, "...............................RRRRRRRR........."},
    {30, "..............................MMMMMMMMMM........"},
    {35, "......................RRRRRRRRMMMMMMMMMMRRRRRRRR"},
    {40, "...............................RRRRRRRR........."},
    {47, "...............................RRRRRRRR........."},
};

TEST(HostIcon, RowsMatchTheDrawing) {
  const QImage icon = rt::qt::pictureImage(sorori::windowIcon());
  ASSERT_EQ(icon.size(), QSize(48, 48));
  for (const Row& row : kRows) {
    // A row of the wrong length stops the test before the loop can index past its end.
    ASSERT_EQ(row.pixels.size(), 48u) << "row " << row.y;
    for (int x = 0; x < 48; ++x) {
      const char want = row.pixels[static_cast<std::size_t>(x)];
      const QRgb got = icon.pixel(x, row.y);
      // Only alpha is compared here, so colour bits left under a transparent pixel don't matter.
      if (want == '.') {
        EXPECT_EQ(qAlpha(got), 0) << "(" << x << "," << row.y << ")";
      } else {
        EXPECT_EQ(got, kKey.at(want)) << "(" << x << "," << row.y << ") should be " << want;
      }
    }
  }
}

TEST(HostIcon, ColourCountsOfTheWholeIcon) {
  const QImage icon = rt::qt::pictureImage(sorori::windowIcon());
  std::map<QRgb, int> counts;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb p = icon.pixel(x, y);
      // Folds every fully transparent pixel into key 0, whatever its colour bits.
      ++counts[qAlpha(p) == 0 ? 0u : p];
    }
  }
  // Two crosses of four 8x8 arms and a 10x10 centre, an 8x9 square holding a 13-pixel E.
  EXPECT_EQ(counts[kKey.at('B')], 256);
  EXPECT_EQ(counts[kKey.at('N')], 100);
  EXPECT_EQ(counts[kKey.at('R')], 256);
  EXPECT_EQ(counts[kKey.at('M')], 100);
  EXPECT_EQ(counts[kKey.at('K')], 13);
  EXPECT_EQ(counts[kKey.at('Y')], 72 - 13);
  // The 72 already includes the 13 black pixels, leaving 2304 - 784 = 1520 transparent.
  EXPECT_EQ(counts[0u], 48 * 48 - 256 - 100 - 256 - 100 - 72);
  // Six colours plus transparent; an eighth key would be an unexpected shade or a partly
  // transparent pixel.
  EXPECT_EQ(counts.size(), 7u);
}

}  // namespace
