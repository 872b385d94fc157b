#include "tools/planner/script_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "app/runs/atomic_file.h"

namespace sorori::planner {

bool writeScript(const std::string& script, const std::string& path, std::ostream& out, std::ostream& err) {
  if (path.empty()) {
    errno = 0;
    out << script << std::flush;
    if (out) return true;
    err << "sorori-plan: cannot write standard output";
    if (errno != 0) err << ": " << std::strerror(errno);
    err << '\n';
    return false;
  }
  // Written as every run file is: beside, on disk, then in place of what was there.
  std::string why;
  std::optional<AtomicFile> file = AtomicFile::open(path, true, why, "the plan", AtomicFile::Partial::Dropped);
  if (file) {
    file->append(script);
    if (file->finish()) return true;
    why = file->error();
  }
  err << "sorori-plan: " << why << '\n';
  return false;
}

}  // namespace sorori::planner
