// sorori-howto-pictures OUTDIR: writes howto1.png .. howto8.png into OUTDIR.
// Run it with QT_QPA_PLATFORM=offscreen; it needs no display.

#include <csignal>
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QString>

#include "runtime/qt/fonts.h"
#include "tools/howto_pictures/howto_pictures.h"
#include "script/text.h"
#include "cli/command_line.h"

// Parses the command line before starting Qt, then makes the folder if needed and renders and
// saves the pictures one after another. A folder or picture that cannot be written ends the run
// with status 1.
int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App cli("Draws the eight pictures of the how-to screen from the course itself.", "sorori-howto-pictures");
  sorori::cli::useHouseHelp(cli, "usage: sorori-howto-pictures OUTDIR\n",
                            "Run it with QT_QPA_PLATFORM=offscreen; it needs no display.\n"
                            "Exit status: 0 all eight written; 1 OUTDIR or a picture cannot be written; 2 bad usage.\n");
  std::string outDir;
  cli.add_option("OUTDIR", outDir, "the folder for howto1.png .. howto8.png (made if missing)")->required();
  if (const auto stop = sorori::cli::parse(cli, argc, argv, [](const CLI::ParseError&) {
        std::fprintf(stderr, "usage: sorori-howto-pictures OUTDIR\n");
        return 2;
      })) {
    return *stop;
  }
  rt::qt::installFontSubstitutes();
  // Has to exist before the loop below and outlive it, since rendering a picture needs its fonts.
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(outDir.c_str()));
  // mkpath also makes missing parents; a plain file already at that path fails both calls and ends
  // here.
  if (!out.exists() && !QDir().mkpath(out.path())) {
    std::fprintf(stderr, "sorori-howto-pictures: cannot create %s\n", sorori::scenario::shownName(outDir).c_str());
    return 1;
  }
  // Runs from 1 through the count itself, as renderHowToPicture throws for 0 or 9.
  for (int n = 1; n <= sorori::kHowToPictureCount; ++n) {
    const QString path = out.filePath(QStringLiteral("howto%1.png").arg(n));
    // If howto3.png fails, howto1.png and howto2.png stay on disk and the later ones are not
    // tried.
    if (!sorori::renderHowToPicture(n).save(path, "PNG")) {
      std::fprintf(stderr, "sorori-howto-pictures: cannot write %s\n",
                   sorori::scenario::shownName(path.toStdString()).c_str());
      return 1;
    }
  }
  return 0;
}
