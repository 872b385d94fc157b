// sorori-board: the server of the runs' board (docs/board.md).
//   sorori-board [--data DIR | --database postgresql://...] [--listen ADDR] [--port N] [--site DIR]
//   sorori-board reverify [--data DIR | --database ...]
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "board/server.h"
#include "board/storage.h"
#include "board/worker.h"

#ifndef SORORI_BOARD_BUILD
// Used when the build defines no SORORI_BOARD_BUILD of its own. The value is stored with each
// accepted run and passed along with every reverify mark.
#define SORORI_BOARD_BUILD "unknown"
#endif

namespace {

// $XDG_DATA_HOME/sorori-board, by default ~/.local/share/sorori-board.
std::string defaultDataFolder() {
  // Only an absolute path is taken. A relative or unset XDG_DATA_HOME falls through to HOME, and
  // with neither usable the empty result makes main stop and ask for --data.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/sorori-board";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/sorori-board";
  return "";
}

// The link gives the real path of the running binary even when it was started through PATH or a
// symlink. argv[0] is only the fallback when the link cannot be read.
std::string selfPath(const char* argv0) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : p.string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorori::board;

  CLI::App app{"sorori-board: a board of runs replayed by the server itself"};
  // The initial values in ServerOptions are the defaults, and capture_default_str copies them into
  // the help text, so a default is changed there and not here.
  ServerOptions o;
  std::string data, database;
  app.add_option("--data", data, "the folder of the SQLite board (default $XDG_DATA_HOME/sorori-board)");
  app.add_option("--database", database, "a PostgreSQL connection URI (postgresql://...) instead of SQLite");
  app.add_option("--listen", o.address, "the address to listen on")->capture_default_str();
  app.add_option("--port", o.port, "the port (0: any free one)")->capture_default_str();
  app.add_option("--site", o.site, "a folder served at / (the game's page)");
  app.add_option("--replay-workers", o.replayWorkers, "runs replayed at once")->capture_default_str()->check(CLI::Range(1, 256));
  app.add_option("--replay-queue", o.replayQueue, "runs waiting beyond those")->capture_default_str()->check(CLI::Range(0, 100000));
  app.add_option("--max-connections", o.maxConnections, "connections held at once")->capture_default_str()->check(CLI::Range(1, 1000000));
  app.add_option("--io-threads", o.ioThreads, "threads of the network side")->capture_default_str()->check(CLI::Range(1, 256));
  app.add_option("--header-timeout-ms", o.headerTimeoutMs)->capture_default_str()->check(CLI::Range(100, 3600000));
  app.add_option("--request-timeout-ms", o.requestTimeoutMs)->capture_default_str()->check(CLI::Range(100, 3600000));
  app.add_option("--idle-timeout-ms", o.idleTimeoutMs)->capture_default_str()->check(CLI::Range(100, 3600000));
  app.add_option("--requests-per-minute", o.requestsPerMinute)->capture_default_str()->check(CLI::Range(1, 100000000));
  app.add_option("--submissions-per-minute", o.submissionsPerMinute)->capture_default_str()->check(CLI::Range(1, 100000000));
  app.add_option("--submissions-per-key-per-minute", o.submissionsPerKeyPerMinute)->capture_default_str()->check(CLI::Range(1, 100000000));
  app.add_option("--replay-cpu-s", o.worker.cpuSeconds)->capture_default_str()->check(CLI::Range(1, 3600));
  app.add_option("--replay-wall-ms", o.worker.wallMs)->capture_default_str()->check(CLI::Range(100, 3600000));
  app.add_option("--replay-memory-mib", o.worker.memoryBytes, "the replay's address space, MiB")->check(CLI::Range(64, 65536))
      ->transform([](std::string s) { return std::to_string(std::stoll(s) << 20); });
  auto* reverify = app.add_subcommand("reverify", "replay every stored run on this build and mark those that no longer give their time");
  // Lets the main options stand after the subcommand too, as in "reverify --data DIR".
  reverify->fallthrough();
  CLI11_PARSE(app, argc, argv);
  // The worker's limit on a run follows the server's limit on a body, so a body the server takes
  // in is not too long for the replay.
  o.worker.runBytes = o.bodyBytes;
  // The replay program is looked for beside this binary, so the two must be installed in the same
  // folder.
  o.executable = (std::filesystem::path(selfPath(argv[0])).parent_path() / "sorori-board-replay").string();
  o.build = SORORI_BOARD_BUILD;

  try {
    std::unique_ptr<Storage> storage;
    // --database wins when both it and --data are given; the data folder is then not used at all.
    if (!database.empty()) {
      storage = openPostgres(database);
    } else {
      if (data.empty()) data = defaultDataFolder();
      if (data.empty()) {
        std::cerr << "sorori-board: no folder for the board: give --data DIR (or set XDG_DATA_HOME or HOME)\n";
        return 2;
      }
      storage = openSqlite(data);
    }
    // The replay worker's root: a folder with nothing in it. Beside the SQLite board it is
    // kept from one start to the next; for PostgreSQL, one of this process alone.
    std::string made;
    if (database.empty()) {
      o.emptyFolder = (std::filesystem::path(data) / "replay-root").string();
      std::filesystem::create_directories(o.emptyFolder);
      // Checked at each start, because the SQLite board's folder outlives the process and
      // something may have been put in it since.
      if (!std::filesystem::is_empty(o.emptyFolder)) {
        std::cerr << "sorori-board: " << o.emptyFolder << " must be empty: the replay sees it as its whole file system\n";
        return 1;
      }
    } else {
      // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
      // pointer to a literal.
      char tmpl[] = "/tmp/sorori-board-empty-XXXXXX";
      if (!::mkdtemp(tmpl)) {
        std::cerr << "sorori-board: cannot make the replay's empty folder\n";
        return 1;
      }
      o.emptyFolder = made = tmpl;
    }
    // Removes the temporary folder on every way out of this block, exceptions included. For SQLite
    // `made` is empty and nothing is removed. It is declared before the server, so it is destroyed
    // after it, when the server's last replays have ended and no longer need the folder.
    struct Remove {
      std::string p;
      ~Remove() {
        if (!p.empty()) ::rmdir(p.c_str());
      }
    } remove{made};

    if (*reverify) {
      const auto marked = reverifyAll(*storage, o, std::cout);
      std::cout << "reverified on build " << o.build << ": " << marked << " runs no longer give their time\n";
      return 0;
    }

    // SIGINT and SIGTERM stop the server; a write to a closed connection is only an error.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the Server is made: its pools start threads, and a thread inherits the mask
    // of its maker. A thread without the mask could receive SIGTERM itself and end the process
    // before sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    Server server(*storage, o);
    // The real port, which differs from o.port when that is 0. Clients can connect from here on,
    // but are answered only once run starts.
    const unsigned short port = server.listen();
    // One replay of nothing, to say how the replays are shut in on this machine.
    const auto probe = replayInWorker(o.executable, o.emptyFolder, "", o.worker);
    const std::string sandbox = std::holds_alternative<Verdict>(probe) ? std::get<Verdict>(probe).sandbox
                                                                      : std::get<WorkerFailure>(probe).reason;
    std::cout << "sorori-board: listening on http://" << o.address << ":" << port << "/ (build " << o.build
              << "; replays: " << sandbox << ")" << std::endl;
    // An ordinary thread takes the signal, so stop is called outside a signal handler, where locks
    // and allocation are allowed.
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      server.stop();
    });
    server.run();
    ::kill(::getpid(), SIGTERM);  // lets the waiter go if the server stopped on its own
    // If the waiter already had its signal, the extra SIGTERM stays blocked and pending, and does
    // no harm.
    waiter.join();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "sorori-board: " << e.what() << "\n";
    return 1;
  }
}
