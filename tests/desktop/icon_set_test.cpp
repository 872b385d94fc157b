// The launcher icons made from the 48 x 48 window icon: exact at 48, whole-pixel blocks
// above, area averages below, and the SVG drawing the same pixels.
#include "desktop/icon_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "app/window_icon.h"

namespace sorori::desktop {
namespace {

// Pixels lie row by row, so (x, y) is at y * width + x; nothing checks the range, and callers keep
// both inside the picture.
std::uint32_t px(const rt::Picture& p, int x, int y) { return p.argb[static_cast<std::size_t>(y * p.width + x)]; }

TEST(LauncherIcon, AtItsOwnSizeIsTheWindowIcon) {
  const rt::Picture icon = windowIcon();
  const rt::Picture out = launcherIcon(icon, 48);
  EXPECT_EQ(out.width, 48);
  EXPECT_EQ(out.argb, icon.argb);
}

TEST(LauncherIcon, LargerSizesAreWholePixelBlocksCentred) {
  const rt::Picture icon = windowIcon();
  for (const int size : {64, 96, 128, 256, 512}) {
    SCOPED_TRACE(size);
    const rt::Picture out = launcherIcon(icon, size);
    ASSERT_EQ(out.width, size);
    ASSERT_EQ(out.height, size);
    // The integer division gives the largest whole block that fits, and the rest is split evenly:
    // 128 gives k = 2 and a margin of 16, 64 gives k = 1 and a margin of 8.
    const int k = size / 48, margin = (size - 48 * k) / 2;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int sx = x - margin, sy = y - margin;
        // Tested before dividing by k, because C++ division truncates towards zero: with k = 2, sx
        // = -1 would give column 0 and the margin would be expected to repeat the icon's edge.
        const bool inside = sx >= 0 && sy >= 0 && sx < 48 * k && sy < 48 * k;
        const std::uint32_t want = inside ? px(icon, sx / k, sy / k) : 0u;
        wrong += px(out, x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(LauncherIcon, SmallerSizesAverageTheCoveredArea) {
  const rt::Picture icon = windowIcon();
  // An output pixel at 16 covers 3x3 source pixels, so (2, 3) takes columns 6 to 8 and rows 9 to
  // 11. Alpha is averaged over all nine, but colour only over the opaque ones: a lone navy pixel
  // keeps blue 0x80 while its alpha falls to 28 (0x1C).
  const struct {
    int size, x, y;
    std::uint32_t argb;
    const char* why;
  } cases[] = {
      {16, 0, 0, 0x00000000, "3x3 of transparent ground"},
      {16, 3, 0, 0xFF0000FF, "3x3 inside the blue top arm"},
      {16, 2, 2, 0x1C000080, "one navy corner pixel of nine: 255/9 opaque, navy"},
      {16, 2, 3, 0xFF0000D5, "six blue and three navy pixels: (6*255+3*128)/9 blue"},
      {24, 4, 4, 0xFF000080, "2x2 inside the navy centre"},
      {24, 12, 4, 0x800000FF, "half on the right arm's top edge"},
      {24, 15, 19, 0xFF800000, "2x2 inside the maroon centre"},
  };
  for (const auto& c : cases) {
    const rt::Picture out = launcherIcon(icon, c.size);
    char got[16];
    std::snprintf(got, sizeof got, "%08X", px(out, c.x, c.y));
    EXPECT_EQ(px(out, c.x, c.y), c.argb) << c.size << " at (" << c.x << "," << c.y << "): " << c.why << ", got " << got;
  }
}

TEST(LauncherIcon, SmallerSizesKeepTheAmountOfPaint) {
  // Averaging over areas moves no paint in or out of the picture: the opaque area,
  // counted in source pixels, stays what it is at every size (up to rounding).
  const rt::Picture icon = windowIcon();
  double source = 0;
  for (const std::uint32_t p : icon.argb) source += (p >> 24) / 255.0;
  for (const int size : {16, 22, 24, 32}) {
    const rt::Picture out = launcherIcon(icon, size);
    double scaled = 0;
    for (const std::uint32_t p : out.argb) scaled += (p >> 24) / 255.0;
    // Source pixels under one output pixel: 9 at size 16, but about 4.76 at 22, where source
    // pixels are split between neighbours.
    const double perPixel = 48.0 * 48.0 / (size * size);
    // Rounding moves each alpha by at most half a step of 255, so the tolerance comes to 2304 *
    // 0.5 / 255, about 4.5 source pixels, at every size.
    EXPECT_NEAR(scaled * perPixel, source, size * size * perPixel * 0.5 / 255) << size;
  }
}

TEST(LauncherIcon, TheSmallestIsDrawnForItsSize) {
  // Whole pixels of the window icon's own colours, each cross on its own side of the
  // diagonal, as the window icon has them; no pixel half covered.
  const rt::Picture small = smallLauncherIcon();
  ASSERT_EQ(small.width, 16);
  ASSERT_EQ(small.height, 16);
  const rt::Picture icon = windowIcon();
  std::set<std::uint32_t> palette(icon.argb.begin(), icon.argb.end());
  std::set<std::uint32_t> used;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t c = px(small, x, y);
      used.insert(c);
      EXPECT_TRUE(c == 0 || palette.count(c)) << x << "," << y << ": " << std::hex << c;
      if (c == 0xFF0000FFu || c == 0xFF000080u) {
        EXPECT_LE(x + y, 15) << "blue cross at " << x << "," << y;
      }
      if (c == 0xFFFF0000u || c == 0xFF800000u) {
        EXPECT_GE(x + y, 16) << "red cross at " << x << "," << y;
      }
    }
  }
  // Both crosses with their centres, and the E mark's square.
  for (const std::uint32_t c : {0xFF0000FFu, 0xFF000080u, 0xFFFF0000u, 0xFF800000u, 0xFFFFFF00u}) {
    EXPECT_TRUE(used.count(c)) << std::hex << c;
  }
}

TEST(LauncherIcon, RefusesWhatIsNoPixelPicture) {
  rt::Picture resource;
  resource.resource = ":/assets/howto1.png";
  EXPECT_THROW(launcherIcon(resource, 16), std::invalid_argument);
  EXPECT_THROW(launcherIcon(windowIcon(), 0), std::invalid_argument);
}

TEST(LauncherIconSvg, DrawsExactlyThePixelsOfTheIcon) {
  // Rasterise the SVG's rectangles back onto 48 x 48 pixels.
  const rt::Picture icon = windowIcon();
  const std::string svg = launcherIconSvg(icon);
  ASSERT_NE(svg.find("viewBox=\"0 0 48 48\""), std::string::npos);
  ASSERT_NE(svg.find("crispEdges"), std::string::npos);
  std::vector<std::uint32_t> drawn(48 * 48, 0u);
  std::istringstream lines(svg);
  std::string line;
  int rects = 0;
  while (std::getline(lines, line)) {
    int x, y, w, h;
    unsigned rgb;
    // Matches only a line that starts with the rectangle and has its attributes in this order;
    // other lines are skipped, so a rectangle written differently shows up below as missing
    // pixels.
    if (std::sscanf(line.c_str(), "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%6x\"", &x, &y, &w, &h,
                    &rgb) != 5) {
      continue;
    }
    ++rects;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        // Zero can stand for "not yet drawn" because every drawn pixel gets alpha 0xFF, black
        // included.
        ASSERT_EQ(drawn[static_cast<std::size_t>(j * 48 + i)], 0u) << "overlap at " << i << "," << j;
        drawn[static_cast<std::size_t>(j * 48 + i)] = 0xFF000000u | rgb;
      }
    }
  }
  EXPECT_EQ(drawn, icon.argb);
  // The icon is rectangles: a handful of them, not one per row.
  EXPECT_LE(rects, 30);
}

}  // namespace
}  // namespace sorori::desktop
