/*
 * Turns each outcome into its one line of text, without a line feed or the program's name.
 * std::visit needs an overload for every alternative, so a new outcome without one does not
 * compile.
 */
#include "app/best/best_run_outcome.h"

namespace sorori {

namespace {

struct Line {
  std::string operator()(const NewBestRun& o) const {
    return "a new best run: " + std::to_string(o.seconds) + " s, kept in " + o.where;
  }
  std::string operator()(const BestRunNotKept& o) const {
    // An empty `where` means that `why` is already the whole line, so nothing is put around it.
    if (o.where.empty()) return o.why;
    return "cannot keep the best run in " + o.where + ": " + o.why;
  }
  std::string operator()(const BestRunSetAside& o) const {
    return "the best run file " + o.where + " " + o.why + "; it is kept as " + o.aside;
  }
  std::string operator()(const NoBestRunKept&) const { return "no best run kept yet: the game starts as usual"; }
  std::string operator()(const BestRunUnusable& o) const {
    return "the best run file " + o.where + " " + o.why + ": the game starts as usual";
  }
  std::string operator()(const NoPlaceForBestRun&) const {
    return "no place to keep a best run: neither XDG_DATA_HOME nor HOME is set";
  }
};

}  // namespace

std::string lineOf(const BestRunOutcome& outcome) { return std::visit(Line{}, outcome); }

}  // namespace sorori
