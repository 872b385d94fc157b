// sorori-icons OUTDIR APPID: writes the launcher icon set of the hicolor theme into
// OUTDIR: NxN/apps/APPID.png for every size, and scalable/apps/APPID.svg, all made from
// the game's 48 x 48 window icon. Needs no display.

#include <csignal>
#include <cstdio>
#include <string>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "app/window_icon.h"
#include "desktop/icon_set.h"

namespace {

QImage toImage(const rt::Picture& p) {
  QImage img(p.width, p.height, QImage::Format_ARGB32);
  for (int y = 0; y < p.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < p.width; ++x) line[x] = p.argb[static_cast<std::size_t>(y * p.width + x)];
  }
  return img;
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace

int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc != 3) {
    std::fputs("usage: sorori-icons OUTDIR APPID\n", stderr);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  const rt::Picture icon = sorori::windowIcon();
  for (const int size : sorori::desktop::kIconSizes) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    const QString file = dir + QLatin1Char('/') + id + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !toImage(size == 16 ? sorori::desktop::smallLauncherIcon() : sorori::desktop::launcherIcon(icon, size)).save(file, "PNG")) {
      std::fprintf(stderr, "sorori-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  const QString dir = out + QStringLiteral("/scalable/apps");
  const QString file = dir + QLatin1Char('/') + id + QStringLiteral(".svg");
  const std::string svg = sorori::desktop::launcherIconSvg(icon);
  if (!QDir().mkpath(dir) || !write(file, QByteArray(svg.data(), static_cast<qsizetype>(svg.size())))) {
    std::fprintf(stderr, "sorori-icons: cannot write %s\n", qPrintable(file));
    return 1;
  }
  return 0;
}
