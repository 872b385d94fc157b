// sorori-script: runs a scenario against the game, headless, on a virtual clock.
#include <unistd.h>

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
#include "tools/summary/run_summary.h"

namespace {

int usage() {
  std::cerr << "usage: sorori-script [SCRIPT | -]   (reads standard input without SCRIPT or with -)\n"
               "       sorori-script --summary SCRIPT   (one line per run on the course)\n";
  return sorori::kExitScriptFault;
}

}  // namespace

int main(int argc, char** argv) {
  // Dumps into a pipe whose reader has gone are a failed write (status 3), not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 3 && std::string_view(argv[1]) == "--summary") return sorori::summaryCommand(argv[2], std::cout, std::cerr);
  if (argc > 2) return usage();
  const std::string_view path = argc == 2 ? argv[1] : "-";
  if (path.size() > 1 && path[0] == '-') return usage();

  int fd = STDIN_FILENO;
  std::string source = "standard input";
  if (path != "-") {
    source = sorori::scenario::shownName(path);
    std::string why;
    fd = sorori::openFileForReading(argv[1], why);
    if (fd < 0) {
      std::cerr << "sorori-script: cannot open " << source << ": " << why << '\n';
      return sorori::kExitScriptFault;
    }
  }
  sorori::FdInput inBuf(fd);
  sorori::FdOutput outBuf(STDOUT_FILENO);
  std::istream in(&inBuf);
  std::ostream out(&outBuf);
  const int status = sorori::runScript(in, out, std::cerr, source);
  if (fd != STDIN_FILENO) ::close(fd);
  return status;
}
