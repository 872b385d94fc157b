#include "runtime/qt/fonts.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "runtime/geometry.h"

namespace rt::qt {

void installFontSubstitutes() {
  // Debian has no alias for the Windows Japanese Gothic faces; map them by hand.
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}

int fontPixelSize(double points) {
  const double px = points * kTwipsPerPoint / kTwipsPerPixel;
  return std::max(1, static_cast<int>(std::lround(px)));
}

int fontPixelSize(const Font& font) { return fontPixelSize(font.points > 0 ? font.points : 9); }

QFont toQFont(const Font& font) {
  QFont f(QString::fromUtf8(font.face.data(), static_cast<qsizetype>(font.face.size())));
  f.setPixelSize(fontPixelSize(font));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  f.setStyleHint(QFont::SansSerif);
  return f;
}

}  // namespace rt::qt
