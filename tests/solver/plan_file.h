#pragma once

// A planned winning run kept in a file, so that the tests that judge it plan it once: one
// line of the plan's instants, then one line per report (instant, twips, click, the
// control it lands on or "-", then its note to the end of the line).

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/planner/planner.h"

namespace sorori::planner {

inline void writePlan(std::ostream& out, const Plan& p) {
  out << p.sMarkTime << ' ' << p.gatesTime << ' ' << p.crossesTime << ' ' << p.clickTime << ' ' << p.seconds << ' '
      << p.searched << '\n';
  for (const Report& r : p.reports) {
    out << r.t << ' ' << r.at.x << ' ' << r.at.y << ' ' << (r.click ? 1 : 0) << ' '
        << (r.target.empty() ? std::string("-") : r.target) << ' ' << r.note << '\n';
  }
}

inline std::optional<Plan> readPlan(std::istream& in) {
  Plan p;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  std::istringstream head(line);
  if (!(head >> p.sMarkTime >> p.gatesTime >> p.crossesTime >> p.clickTime >> p.seconds >> p.searched)) {
    return std::nullopt;
  }
  while (std::getline(in, line)) {
    std::istringstream row(line);
    Report r;
    int click = 0;
    if (!(row >> r.t >> r.at.x >> r.at.y >> click >> r.target)) return std::nullopt;
    r.click = click == 1;
    if (r.target == "-") r.target.clear();
    row.get();  // the space before the note
    std::getline(row, r.note);
    p.reports.push_back(std::move(r));
  }
  if (p.reports.empty()) return std::nullopt;
  return p;
}

}  // namespace sorori::planner
