// sorori-script: runs a scenario against the game, headless, on a virtual clock.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "app/driver/script_driver.h"
#include "script/fd_streams.h"
#include "script/open_file.h"
#include "script/text.h"
#include "cli/command_line.h"
#include "tools/summary/run_summary.h"

namespace {

constexpr const char* kUsage =
    "usage: sorori-script [SCRIPT | -]   (reads standard input without SCRIPT or with -)\n"
    "       sorori-script --summary SCRIPT   (one line per run on the course)\n";

// Returns the status as well as printing, so a caller can end with `return usage();`. The text
// goes to standard error because standard output carries the dumps.
int usage() {
  std::cerr << kUsage;
  return sorori::kExitScriptFault;
}

}  // namespace

int main(int argc, char** argv) {
  // Dumps into a pipe whose reader has gone are a failed write (status 3), not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app("Runs the whole game of sorori-maze without a window, on a virtual clock, from the title screen,\n"
                "one command of SCRIPT per line, and prints the state as one line of JSON at each dump.",
                "sorori-script");
  sorori::cli::useHouseHelp(app, kUsage,
                            "Exit status: 0 when the whole script was played; 2 when it cannot be opened or read, or a\n"
                            "line is in fault (the line is named); 3 when the output cannot be written.\n");
  // Starting at "-" makes a missing SCRIPT and an explicit "-" take the same branch below.
  std::string path = "-", summary;
  CLI::Option* script = app.add_option("SCRIPT", path, "the scenario; standard input without it or with -");
  app.add_option("--summary", summary, "play SCRIPT and print one line for each run on the course")
      ->type_name("SCRIPT")
      ->excludes(script);
  // A value here ends the program with that status; an empty result lets it go on.
  if (const auto stop = sorori::cli::parse(app, argc, argv, [](const CLI::ParseError&) { return usage(); },
                                           sorori::kExitWriteFault)) {
    return *stop;
  }
  // CLI11 takes "-5" or "---x" for an argument; a name that starts with a dash is the
  // script's only after "--".
  const bool afterDashes = std::find(argv + 1, argv + argc, std::string_view("--")) != argv + argc;
  // A lone "-" passes by its length. "-5" gets the usage text, while "-- -5" goes on to open a
  // file named "-5".
  if (path.size() > 1 && path[0] == '-' && !afterDashes) return usage();
  // Must come before the input is chosen: SCRIPT is excluded here, so path is still "-" and
  // standard input would be read instead.
  if (app.count("--summary")) return sorori::summaryCommand(summary.c_str(), std::cout, std::cerr);

  int fd = STDIN_FILENO;
  std::string source = "standard input";
  if (path != "-") {
    // The shown form is for messages only; the file is opened by the path as given.
    source = sorori::scenario::shownName(path);
    std::string why;
    fd = sorori::openFileForReading(path.c_str(), why);
    if (fd < 0) {
      std::cerr << "sorori-script: cannot open " << source << ": " << why << '\n';
      return sorori::kExitScriptFault;
    }
  }
  // The streams below only borrow these buffers, so the buffers are declared first and destroyed
  // last.
  sorori::FdInput inBuf(fd);
  sorori::FdOutput outBuf(STDOUT_FILENO);
  std::istream in(&inBuf);
  std::ostream out(&outBuf);
  const int status = sorori::runScript(in, out, std::cerr, source);
  // Only a descriptor opened here is closed, and only after runScript has finished reading from
  // it.
  if (fd != STDIN_FILENO) ::close(fd);
  return status;
}
