// sorori-plan [-o FILE]: plans a winning run of ソロリメイズ against the game itself, checks
// it by playing it from a fresh start, and writes it as a sorori-script scenario (to
// standard output, or to FILE). What it found goes to standard error. Exit status: 0 once
// the scenario is written, 1 if no winning run was found or the scenario could not be
// written, 2 for a wrong command line. FILE is opened only once the run is planned, so a
// failed plan leaves an existing FILE as it was.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/planner/planner.h"
#include "tools/planner/script_file.h"
#include "script/text.h"
#include "cli/command_line.h"

int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app("Plans a winning run of sorori-maze against the game itself, checks it by playing it from a\n"
               "fresh start, and writes it as a sorori-script scenario.",
               "sorori-plan");
  sorori::cli::useHouseHelp(app, "usage: sorori-plan [-o FILE]\n",
                            "Exit status: 0 once the scenario is written; 1 if no winning run was found or the\n"
                            "scenario could not be written; 2 for a wrong command line.\n");
  std::string outPath;
  app.add_option("-o", outPath, "write the scenario to FILE (opened only once the run is planned), not to standard output")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  if (const auto stop = sorori::cli::parse(app, argc, argv, [](const CLI::ParseError&) {
        std::cerr << "usage: sorori-plan [-o FILE]\n";
        return 2;
      })) {
    return *stop;
  }
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  sorori::planner::Plan plan;
  try {
    plan = sorori::planner::planWinningRun();
  } catch (const std::exception& e) {
    std::cerr << "sorori-plan: " << e.what() << '\n';
    return 1;
  }
  const auto planned = Clock::now();
  const sorori::planner::Verdict v = sorori::planner::verifyPlan(plan.reports);
  if (!v.won) {
    std::cerr << "sorori-plan: the planned run does not win: " << v.failure << '\n';
    return 1;
  }
  const std::string script = sorori::planner::planScript(plan, v);
  if (!sorori::planner::writeScript(script, outPath, std::cout, std::cerr)) return 1;
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::cerr << "sorori-plan: " << v.reports << " reports, " << (plan.clickTime - plan.sMarkTime) << " ms from the S mark to the click, clock "
            << plan.seconds << " s; planned in " << ms(planned - t0) << " ms (" << plan.searched
            << " states searched); closest approach " << v.staticClearance << " twips still, " << v.movingClearance
            << " moving\n";
  return 0;
}
