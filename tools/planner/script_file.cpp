/*
 * Writes the script to a stream or a file and turns a failure into one line and a false result.
 */
#include "tools/planner/script_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "script/text.h"

namespace sorori::planner {

bool writeScript(const std::string& script, const std::string& path, std::ostream& out, std::ostream& err) {
  const std::string where = path.empty() ? std::string("standard output") : sorori::scenario::shownName(path);
  // Cleared so that an older error is not given as the reason.
  errno = 0;
  bool ok = false;
  if (path.empty()) {
    out << script << std::flush;
    ok = bool(out);
  } else {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
      file << script;
      // Closing flushes the buffer, so a late write error still shows in `ok`.
      file.close();
      ok = bool(file);
    }
  }
  if (!ok) {
    err << "sorori-plan: cannot write " << where;
    if (errno != 0) err << ": " << std::strerror(errno);
    err << '\n';
  }
  return ok;
}

}  // namespace sorori::planner
