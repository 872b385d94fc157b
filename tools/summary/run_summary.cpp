/*
 * Wraps a file descriptor as a stream and passes it through the run check, whose variant result
 * decides whether summary text goes to one stream or a fault line to the other.
 */
#include "tools/summary/run_summary.h"

#include <unistd.h>

#include <istream>
#include <ostream>
#include <string>

#include "script/fd_streams.h"
#include "script/open_file.h"
#include "script/text.h"

namespace sorori {

std::variant<ScenarioSummary, scenario::Fault> summarize(std::istream& in, std::string source) {
  auto run = checkRun(in, source);
  if (auto* f = std::get_if<scenario::Fault>(&run)) return std::move(*f);
  return std::move(std::get<CheckedRun>(run).summary);
}

int summaryCommand(const char* path, std::ostream& out, std::ostream& err) {
  const std::string_view p = path;
  int fd = STDIN_FILENO;
  std::string source = "standard input";
  if (p != "-") {
    source = scenario::shownName(p);
    std::string why;
    fd = openFileForReading(path, why);
    if (fd < 0) {
      err << "sorori-script: cannot open " << source << ": " << why << '\n';
      return 2;
    }
  }
  FdInput buf(fd);
  std::istream in(&buf);
  auto result = summarize(in, source);
  // Closed only after the whole scenario has been read, and only if opened here: standard input
  // belongs to the process.
  if (fd != STDIN_FILENO) ::close(fd);
  if (const auto* f = std::get_if<scenario::Fault>(&result)) {
    err << "sorori-script: " << f->describe() << '\n';
    return 2;
  }
  // Without the flush, a write error could stay hidden in the buffer past the test below, and the
  // command would return 0.
  out << describe(std::get<ScenarioSummary>(result)) << std::flush;
  if (!out) {
    err << "sorori-script: cannot write the summary\n";
    return 3;
  }
  return 0;
}

}  // namespace sorori
