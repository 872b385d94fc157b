// The one pixel rule of both hosts: for either kind of points a device pixel stands for,
// a control is drawn on exactly the device pixels that stand for a point inside it, and
// the lines of a bevel are the device pixels of its outermost design pixels.

#include <gtest/gtest.h>

#include "runtime/draw/pixel_grid.h"

namespace {

using rt::draw::DeviceRect;
using rt::draw::PixelGrid;
using rt::draw::PixelPoints;

struct Kind {
  const char* name;
  PixelPoints points;
};
const Kind kKinds[] = {{"pixel centres", PixelPoints::Centres}, {"design pixels", PixelPoints::DesignPixels}};
const double kRatios[] = {1.0, 1.25, 1.5, 2.0, 3.0};

TEST(PixelRule, WhatIsDrawnIsWhatIsTouchedForBothKindsOfPoints) {
  for (const Kind& k : kKinds) {
    for (const double ratio : kRatios) {
      const PixelGrid g(ratio, k.points);
      for (int left = -40; left <= 80; ++left) {
        for (const int width : {1, 7, 8, 15, 200, 1335}) {
          const DeviceRect r = g.rect({left, 0, width, 15});
          for (int i = r.x - 4; i < r.right() + 4; ++i) {
            const int t = g.twipsAt(i);
            ASSERT_EQ(i >= r.x && i < r.right(), t >= left && t < left + width)
                << k.name << ", ratio " << ratio << ", twips [" << left << ", " << left + width << "), device pixel "
                << i << " stands for twip " << t;
          }
        }
      }
    }
  }
}

TEST(PixelRule, TheWindowsDevicePixelsAreThoseOfItsRoundedLogicalRectangles) {
  for (const double ratio : kRatios) {
    const PixelGrid g(ratio, PixelPoints::DesignPixels);
    for (int left = -40; left <= 80; left += 3) {
      for (const int width : {1, 8, 15, 200, 1335}) {
        const rt::Rect twips{left, left * 2, width, width + 7};
        const DeviceRect l = rt::draw::designRect(twips), d = g.rect(twips);
        const DeviceRect want{rt::draw::physicalEdge(l.x, ratio), rt::draw::physicalEdge(l.y, ratio),
                              rt::draw::physicalEdge(l.right(), ratio) - rt::draw::physicalEdge(l.x, ratio),
                              rt::draw::physicalEdge(l.bottom(), ratio) - rt::draw::physicalEdge(l.y, ratio)};
        ASSERT_EQ(d, want) << "ratio " << ratio << ", twips " << left << " + " << width;
      }
    }
  }
}

TEST(PixelRule, AtRatioOneBothKindsOfPointsAreTheSame) {
  const PixelGrid centres(1.0, PixelPoints::Centres), design(1.0, PixelPoints::DesignPixels);
  for (int i = -50; i < 50; ++i) ASSERT_EQ(centres.twipsAt(i), design.twipsAt(i)) << "pixel " << i;
  for (int t = -100; t < 100; ++t) {
    const rt::Rect r{t, -t, 40 + t % 7, 3 + (t & 15)};
    ASSERT_EQ(centres.rect(r), design.rect(r)) << t;
    ASSERT_EQ(centres.rect(r), rt::draw::designRect(r)) << t;
    for (const int n : {1, 2}) ASSERT_EQ(centres.inset(centres.rect(r), n), design.inset(design.rect(r), n)) << t;
  }
}

// The ring of a bevel: on the window each side is the device pixels of the outermost
// design pixel on that side, however many they are there; on the page each is one line
// thick everywhere.
TEST(PixelRule, BevelLinesAreTheOutermostDesignPixels) {
  for (const double ratio : kRatios) {
    const PixelGrid g(ratio, PixelPoints::DesignPixels);
    for (int left = 0; left < 60; left += 4) {
      const DeviceRect r = g.rect({left, left, 15 * 6 + left, 15 * 3});
      const PixelGrid::Sides s = g.lines(r);
      const int first = rt::draw::logicalOfPhysical(r.x, ratio), last = rt::draw::logicalOfPhysical(r.right() - 1, ratio);
      for (int p = r.x; p < r.right(); ++p) {
        const int logical = rt::draw::logicalOfPhysical(p, ratio);
        ASSERT_EQ(p < r.x + s.left, logical == first) << "ratio " << ratio << ", pixel " << p;
        ASSERT_EQ(p >= r.right() - s.right, logical == last) << "ratio " << ratio << ", pixel " << p;
      }
      const DeviceRect in = g.inset(r, 1);
      EXPECT_EQ(in.x, r.x + s.left) << ratio;
      EXPECT_EQ(in.right(), r.right() - s.right) << ratio;
      EXPECT_EQ(in.y, r.y + s.top) << ratio;
      EXPECT_EQ(in.bottom(), r.bottom() - s.bottom) << ratio;
    }
    const PixelGrid page(ratio);
    const DeviceRect r = page.rect({7, 7, 300, 200});
    const PixelGrid::Sides s = page.lines(r);
    EXPECT_EQ(s.left, page.line());
    EXPECT_EQ(s.top, page.line());
    EXPECT_EQ(s.right, page.line());
    EXPECT_EQ(s.bottom, page.line());
  }
}

// On the window, a rectangle of two design pixels has room for one ring only, of four for
// two, however many device pixels each design pixel has.
TEST(PixelRule, RingsInsideARectangleCountWholeDesignPixels) {
  for (const double ratio : kRatios) {
    const PixelGrid g(ratio, PixelPoints::DesignPixels);
    for (int left = 0; left < 15; ++left) {
      EXPECT_TRUE(g.inset(g.rect({left, 0, 30, 300}), 1).empty()) << "ratio " << ratio << ", left " << left;
      EXPECT_FALSE(g.inset(g.rect({left, 0, 45, 300}), 1).empty()) << "ratio " << ratio << ", left " << left;
      EXPECT_TRUE(g.inset(g.rect({left, 0, 60, 300}), 2).empty()) << "ratio " << ratio << ", left " << left;
      EXPECT_FALSE(g.inset(g.rect({left, 0, 75, 300}), 2).empty()) << "ratio " << ratio << ", left " << left;
    }
  }
}

}  // namespace
