// Planning time of a winning run against the real course, and the time to check a plan by
// playing it. Run: build/bench/planner_bench

#include <benchmark/benchmark.h>

#include "tools/planner/planner.h"

namespace {

void BM_PlanWinningRun(benchmark::State& state) {
  for (auto _ : state) {
    sorori::planner::Plan plan = sorori::planner::planWinningRun();
    benchmark::DoNotOptimize(plan.reports.data());
  }
}
BENCHMARK(BM_PlanWinningRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyPlan(benchmark::State& state) {
  const sorori::planner::Plan plan = sorori::planner::planWinningRun();
  for (auto _ : state) {
    sorori::planner::Verdict v = sorori::planner::verifyPlan(plan.reports);
    benchmark::DoNotOptimize(v.won);
  }
}
BENCHMARK(BM_VerifyPlan)->Unit(benchmark::kMillisecond);

}  // namespace
