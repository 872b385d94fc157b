// solver_plan_once PLAN SCRIPT: plans the winning run once for the tests that judge it,
// keeps it as PLAN (plan_file.h) and as the scenario sorori-plan writes for it (SCRIPT).
// Exit status 0 once both are written, 1 if no winning run was found or a file failed.

#include <exception>
#include <fstream>
#include <iostream>

#include "tests/solver/plan_file.h"
#include "tools/planner/planner.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: solver_plan_once PLAN SCRIPT\n";
    return 2;
  }
  sorori::planner::Plan plan;
  try {
    plan = sorori::planner::planWinningRun();
  } catch (const std::exception& e) {
    std::cerr << "solver_plan_once: " << e.what() << '\n';
    return 1;
  }
  std::ofstream planFile(argv[1], std::ios::binary | std::ios::trunc);
  sorori::planner::writePlan(planFile, plan);
  std::ofstream scriptFile(argv[2], std::ios::binary | std::ios::trunc);
  scriptFile << sorori::planner::planScript(plan, sorori::planner::verifyPlan(plan.reports));
  planFile.close();
  scriptFile.close();
  if (!planFile || !scriptFile) {
    std::cerr << "solver_plan_once: cannot write the plan\n";
    return 1;
  }
  return 0;
}
