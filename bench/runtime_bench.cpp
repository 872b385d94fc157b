#include <benchmark/benchmark.h>

#include "bench/course_on_view.h"

namespace {

using Course = CourseOnView;

// One 16 ms period with the gates, both crosses and the clock running: the heaviest tick.
void BM_CourseTickAllMotion(benchmark::State& state) {
  Course c;
  for (const char* t : {"Timer1", "Timer2", "Timer4", "Timer6", "Timer8", "Timer12", "Timer18", "Timer20"}) {
    c.form->control(t).Enabled = true;
  }
  for (auto _ : state) c.runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CourseTickAllMotion);

// A mouse report routed to its control and handled (before the start: nothing loses).
void BM_CourseMouseReport(benchmark::State& state) {
  Course c;
  int i = 0;
  for (auto _ : state) {
    c.runtime.mouseMove(600 + (i % 80) * 100, 300 + (i / 80 % 55) * 100);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CourseMouseReport);

// Finding the topmost control under a point among the course's 89 visible controls.
void BM_CourseHitTest(benchmark::State& state) {
  Course c;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.form->hitTest((i * 37) % 9855, (i * 91) % 7155));
    ++i;
  }
}
BENCHMARK(BM_CourseHitTest);

}  // namespace
