#pragma once

#include <iosfwd>
#include <string>

namespace sorori::planner {

// Writes a planned scenario to the file at `path`, or to `out` when `path` is empty; says
// why on `err`, in one line naming where, when it cannot. A file is opened only here, so
// whatever failed before leaves an existing file as it was.
bool writeScript(const std::string& script, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace sorori::planner
