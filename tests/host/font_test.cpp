/*
 * Checks how a design font (face, points, weight) becomes a QFont, asking QFontInfo and
 * QFontMetrics about the font Qt really matched, since a QFont by itself holds only the request.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "frame/screen_flow.h"
#include "runtime/qt/fonts.h"

namespace {

TEST(HostFont, GothicFaceResolvesToProportionalIpaGothicWithTheGameGlyphs) {
  const QFont f = rt::qt::toQFont({sorori::kGothic, 48, 400, 128});
  EXPECT_EQ(QFontInfo(f).family().toStdString(), "IPAPGothic");
  const QFontMetrics m(f);
  for (const char* text : {"ソロリメイズ", "ＳＴＡＲＴ", "操作説明", "次へ", "スタート", "３色のブロックが動きます"}) {
    // Goes by whole code points, as inFontUcs4 expects, so a failure names the one missing glyph.
    for (const char32_t ch : QString::fromUtf8(text).toUcs4()) {
      EXPECT_TRUE(m.inFontUcs4(ch)) << text << " U+" << std::hex << static_cast<unsigned>(ch);
    }
  }
}

TEST(HostFont, PixelSizeFollowsPointsAtTwentyTwipsAPoint) {
  struct Row {
    double points;
    int pixels;
  };
  // Points times 20 twips, at 15 twips a pixel: 20.25 points are 405 twips, exactly 27 pixels.
  for (const Row r : {Row{48, 64}, Row{18, 24}, Row{20.25, 27}, Row{9, 12}, Row{24, 32}}) {
    const QFont f = rt::qt::toQFont({sorori::kGothic, r.points, 400, 128});
    EXPECT_EQ(f.pixelSize(), r.pixels) << r.points << " pt";
    EXPECT_EQ(QFontInfo(f).pixelSize(), r.pixels) << r.points << " pt";
  }
}

TEST(HostFont, WeightComesFromTheDesign) {
  EXPECT_EQ(rt::qt::toQFont({sorori::kGothic, 18, 700, 128}).weight(), QFont::Bold);
  EXPECT_EQ(rt::qt::toQFont({sorori::kGothic, 18, 400, 128}).weight(), QFont::Normal);
}

}  // namespace
