// ソロリメイズ on the desktop: the forms runtime in a Qt window.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "app/best/best_run.h"
#include "app/game/best_run_teller.h"
#include "app/game/app_info.h"
#include "app/game/board_client.h"
#include "app/ghost/ghost_race.h"
#include "app/game/command_line.h"
#include "app/game/outside_endings.h"
#include "app/program.h"
#include "app/record/recorder.h"
#include "app/replay/window_replay.h"
#include "app/runs/replay_file.h"
#include "runtime/qt/clock_beacon.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/window_system.h"
#include "script/text.h"

namespace {

[[noreturn]] void noDisplay() {
  std::fputs("sorori-maze: cannot open a window: no graphical display is available\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

// While the application object is made, Qt's complaints are kept back, and its fatal
// abort for a display it cannot open is our one line and a plain exit.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) noDisplay();
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Answers --help and --version, or refuses the command line; returns only to play.
sorori::CommandLine understood(const sorori::CommandLine& cl) {
  switch (cl.action) {
    case sorori::CommandLine::Action::Help:
      std::fputs(sorori::usageText(sorori::gameOptions()).c_str(), stdout);
      std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 3);
    case sorori::CommandLine::Action::Version:
      std::fputs(sorori::versionText().c_str(), stdout);
      std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 3);
    case sorori::CommandLine::Action::Refuse:
      std::fprintf(stderr, "sorori-maze: %s (try 'sorori-maze --help')\n", cl.error.c_str());
      std::exit(2);
    case sorori::CommandLine::Action::Play:
      break;
  }
  return cl;
}

// A file that cannot take the recording (an existing one without --force, a folder, a
// missing folder) is refused before any window opens.
void checkRecording(const sorori::CommandLine& cl) {
  if (!cl.has("record")) return;
  const std::string why = sorori::AtomicFile::refusal(cl.values.at("record"), cl.has("force")).value_or("");
  if (why.empty()) return;
  std::fprintf(stderr, "sorori-maze: %s\n", why.c_str());
  std::exit(2);
}

[[noreturn]] void refuse(const std::string& why) {
  std::fprintf(stderr, "sorori-maze: %s\n", why.c_str());
  std::exit(2);
}

// The file of --record, opened before any window does: a file that cannot be written is
// refused like a fault of the command line.
std::optional<sorori::AtomicFile> openRecording(const sorori::CommandLine& cl) {
  if (!cl.has("record")) return std::nullopt;
  std::string why;
  std::optional<sorori::AtomicFile> file = sorori::AtomicFile::open(cl.values.at("record"), cl.has("force"), why);
  if (!file) refuse(why);
  return file;
}

// The file an option names; `best` is the best run kept, and with none kept (or none that
// can be used, or no place to keep one) the game starts as usual, saying so. The best is
// read and checked here, once: `checked`, when given, gets that pass with the ghost's track.
std::optional<std::string> runFile(const sorori::CommandLine& cl, const char* option, sorori::BestRunTeller& teller,
                                   sorori::CheckedRun* checked = nullptr) {
  const std::string& value = cl.values.at(option);
  if (value != "best") return value;
  const std::filesystem::path best = sorori::bestRunPath();
  if (best.empty()) {
    teller.tell(sorori::NoPlaceForBestRun{});
    return std::nullopt;
  }
  const sorori::BestRunFile kept = sorori::readBestRun(best, {.ghost = checked != nullptr}, checked);
  if (std::holds_alternative<sorori::BestRun>(kept)) return best.string();
  if (const auto* bad = std::get_if<sorori::UnusableBestRun>(&kept)) {
    teller.tell(sorori::BestRunUnusable{bad->why, sorori::scenario::shownName(best.string())});
  } else {
    teller.tell(sorori::NoBestRunKept{});
  }
  return std::nullopt;
}

// `--best`: one line for the best run kept, or that there is none.
[[noreturn]] void printBest() {
  const std::filesystem::path path = sorori::bestRunPath();
  if (path.empty()) refuse("no place to keep a best run: neither XDG_DATA_HOME nor HOME is set");
  const sorori::BestRunFile best = sorori::readBestRun(path);
  if (const auto* run = std::get_if<sorori::BestRun>(&best)) {
    std::printf("best clear time: %d s, set %s\n", run->seconds, run->setAt.c_str());
  } else if (const auto* bad = std::get_if<sorori::UnusableBestRun>(&best)) {
    refuse("the best run file " + sorori::scenario::shownName(path.string()) + " " + bad->why);
  } else {
    std::printf("no best run kept yet\n");
  }
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 3);
}

// The one line of a check of `file` that takes long (hours of waits run on the driver).
std::function<void()> stillReading(const std::string& file) {
  return [name = sorori::scenario::shownName(file)] {
    std::fprintf(stderr, "sorori-maze: still reading %s: it is checked to its end before it plays\n", name.c_str());
  };
}

// The scenario of --replay, read and tried before any window opens; a file the driver
// refuses is refused here with the driver's line. A long check says that it goes on.
std::optional<sorori::ReplayFile> replayFile(const sorori::CommandLine& cl, sorori::BestRunTeller& teller) {
  if (!cl.has("replay")) return std::nullopt;
  const std::optional<std::string> file = runFile(cl, "replay", teller);
  if (!file) return std::nullopt;
  auto opened = sorori::ReplayFile::open(*file, stillReading(*file));
  if (auto* why = std::get_if<std::string>(&opened)) refuse(*why);
  return std::get<sorori::ReplayFile>(std::move(opened));
}

// The run of --ghost, read, tried and followed to its S mark in one pass before any window
// opens; a long check says that it goes on.
std::optional<sorori::GhostTrack> ghostTrack(const sorori::CommandLine& cl, sorori::BestRunTeller& teller) {
  if (!cl.has("ghost")) return std::nullopt;
  sorori::CheckedRun run;
  const std::optional<std::string> file = runFile(cl, "ghost", teller, &run);
  if (!file) return std::nullopt;
  if (cl.values.at("ghost") != "best") {
    auto checked = sorori::isWebAddress(*file) ? sorori::fetchBoardRun(*file)
                                               : sorori::checkRunFile(*file, {.ghost = true}, stillReading(*file));
    if (auto* why = std::get_if<std::string>(&checked)) refuse(*why);
    run = std::get<sorori::CheckedRun>(std::move(checked));
  }
  if (auto* why = std::get_if<std::string>(&run.ghost)) refuse(sorori::scenario::shownName(*file) + ": " + *why);
  return std::get<sorori::GhostTrack>(std::move(run.ghost));
}

// The game's exit status when a recording was asked for and could not be written in full.
constexpr int kExitRecordingFailed = 3;

}  // namespace

int main(int argc, char** argv) {
  // A recording into a pipe whose reader has gone is a failed write, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  // The command line is read once, before the window system is opened (--help and
  // --version need no display); the window system's own options (-display, -platform, ...)
  // are set apart for the toolkit.
  const sorori::CommandLine commandLine =
      understood(sorori::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), sorori::gameOptions()));
  const bool displayNamed =
      envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("QT_QPA_PLATFORM") || commandLine.namesDisplay();

  sorori::OutsideEndings endings;
  checkRecording(commandLine);
  if (commandLine.has("best")) printBest();
  if (commandLine.has("submit")) std::exit(sorori::submitToBoard(commandLine));
  sorori::BestRunTeller teller;
  std::optional<sorori::ReplayFile> replay = replayFile(commandLine, teller);
  std::optional<sorori::GhostTrack> ghost = ghostTrack(commandLine, teller);
  // The player's own runs are kept as the best where there is a place for it.
  if (!replay && sorori::bestRunPath().empty()) teller.tell(sorori::NoPlaceForBestRun{});
  if (!displayNamed) noDisplay();
  rt::qt::installFontSubstitutes();
  rt::qt::prepareWindowSystem();
  sorori::ToolkitArguments toolkit(argv[0], commandLine.toolkit);
  const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
  QApplication app(toolkit.argc(), toolkit.argv());
  qInstallMessageHandler(previous);
  // An option of the window system that this one does not have (-display on Wayland).
  if (const std::optional<std::string> left = toolkit.leftOver()) refuse(*left);
  rt::qt::tuneWindowSystemConnection();
  QApplication::setApplicationName(QString::fromUtf8(sorori::kProgramName.data(),
                                                     static_cast<qsizetype>(sorori::kProgramName.size())));
  QApplication::setApplicationVersion(
      QString::fromUtf8(sorori::kVersion.data(), static_cast<qsizetype>(sorori::kVersion.size())));
  // On Wayland the window's app_id; desktops match it with the launcher and its icon.
  QGuiApplication::setDesktopFileName(
      QString::fromUtf8(sorori::kAppId.data(), static_cast<qsizetype>(sorori::kAppId.size())));
  std::optional<sorori::AtomicFile> recording = openRecording(commandLine);
  teller.windowSystemReady();

  rt::qt::QtHost host;
  teller.over(&host.window());
  sorori::Program program(host);
  host.attach(program.runtime());
  // Where the game's logical time stands, on the window, for a pointer driven from outside.
  const rt::qt::ClockBeacon beacon(host, program.runtime());
  program.start();
  std::optional<sorori::Recorder> recorder;
  if (recording) {
    recorder.emplace(program.runtime(), std::move(*recording),
                     sorori::Recorder::Options{commandLine.values.at("record"), commandLine.has("force"),
                                               std::string(sorori::kVersion), sorori::Recorder::utcNow()},
                     [](const std::string& line) { std::fprintf(stderr, "sorori-maze: %s\n", line.c_str()); });
  }
  // The player's own runs may become the best; a replayed one is not the player's play.
  std::optional<sorori::BestRunKeeper> keeper;
  if (!replay && !sorori::bestRunPath().empty()) {
    keeper.emplace(program,
                   sorori::BestRunKeeper::Options{sorori::bestRunPath(), std::string(sorori::kVersion),
                                                  &sorori::Recorder::utcNow,
                                                  [&host](std::function<void()> task) {
                                                    host.afterNextPaint(std::move(task));
                                                  }},
                   [&teller](const sorori::BestRunOutcome& outcome) { teller.tell(outcome); });
  }
  std::optional<sorori::GhostRace> race;
  if (ghost) race.emplace(host, program, std::move(*ghost));
  // Where a recording ended from outside is, in the one line that tells of the ending.
  const auto recordedIn = [&] {
    if (!recorder) return std::string();
    recorder->finish();
    return recorder->placed() ? "; the recording is in " + sorori::scenario::shownName(recorder->path()) : std::string();
  };
  endings.watch([](int signal) { QCoreApplication::exit(sorori::OutsideEndings::exitStatus(signal)); },
                [&] {
                  const std::string where = recordedIn();
                  std::fprintf(stderr, "sorori-maze: the connection to the display was lost%s\n", where.c_str());
                });
  std::optional<sorori::WindowReplay> replaying;
  if (replay) {
    replaying.emplace(host, program.runtime(), std::move(*replay),
                      [](const std::string& line) { std::fprintf(stderr, "sorori-maze: %s\n", line.c_str()); });
  }
  const int status = endings.signal() ? 0 : host.exec();
  if (const std::optional<int> signal = endings.signal()) {
    // Ended from outside: the recording is finished as at a normal end.
    const std::string where = recordedIn();
    if (!where.empty()) {
      std::fprintf(stderr, "sorori-maze: ended by %s%s\n", sorori::OutsideEndings::name(*signal).c_str(), where.c_str());
    }
    return sorori::OutsideEndings::exitStatus(*signal);
  }
  if (recorder) {
    recorder->finish();
    if (!recorder->ok() && status == 0) return kExitRecordingFailed;
  }
  return status;
}
