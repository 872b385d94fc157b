#include "runtime/qt/fonts.h"

#include <algorithm>

#include <QString>

namespace rt::qt {

void installFontSubstitutes() {
  // Debian has no alias for the Windows Japanese Gothic faces; map them by hand.
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}

QFont toQFont(const Font& font) { return toQFont(font.face, fontPixelSize(font), font.weight); }

QFont toQFont(std::string_view face, int pixelSize, int weight) {
  QFont f(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  f.setStyleHint(QFont::SansSerif);
  return f;
}

}  // namespace rt::qt
