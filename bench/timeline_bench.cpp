#include <benchmark/benchmark.h>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"

namespace {

namespace legend = sorori::legend;

// Ticks in one whole cycle of the crosses.
constexpr std::int64_t kCrossCycleTicks = 7920;

// The course with everything moving at once: the clock, the three gates sliding and both
// crosses revolving, their chains started as the P marks start them.
struct AllMotion {
  sorori::HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();
  AllMotion() {
    sorori::SwitchScreen(*runtime.currentForm(), sorori::kCourseScreen);
    rt::Form& course = *runtime.currentForm();
    course.control(legend::kClock).Enabled = true;
    for (const legend::Gate& g : legend::kGates) course.control(g.rightward).Enabled = true;
    // The third P mark starts the blue centre going down and the red one going up, so the
    // two centres move in opposite directions; both arm chains on their first phase.
    struct Start {
      const legend::Cross& cross;
      int centrePhase;
    };
    for (const Start& s : {Start{legend::kBlueCross, 0}, Start{legend::kRedCross, 2}}) {
      course.control(s.cross.centreTimers[static_cast<std::size_t>(s.centrePhase)]).Enabled = true;
      course.control(s.cross.armTimers[0]).Enabled = true;
    }
  }
};

// One whole cycle of the crosses on the virtual clock, every chain ticking.
void BM_CrossCycleAllMotion(benchmark::State& state) {
  AllMotion m;
  std::int64_t ticks = 0;
  struct Count : rt::Observer {
    std::int64_t* n;
    explicit Count(std::int64_t* counter) : n(counter) {}
    void tick(const rt::Control&, std::int64_t) override { ++*n; }
  } count(&ticks);
  m.runtime.observe(count);
  for (auto _ : state) m.runtime.runFor(kCrossCycleTicks * rt::Runtime::kMinimumTimerPeriodMs);
  m.runtime.unobserve(count);
  state.counters["timer_ticks_per_cycle"] =
      benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CrossCycleAllMotion)->Unit(benchmark::kMillisecond);

}  // namespace
