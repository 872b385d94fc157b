#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "app/program.h"
#include "bench/course_on_view.h"
#include "frame/screen_flow.h"
#include "runtime/qt/control_images.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"

namespace {

// The course on view and an image of its client area to paint into.
struct Course : CourseOnView {
  QImage image{657, 477, QImage::Format_RGB32};
};

// Every control of the course, as on the first paint of the screen.
void BM_PaintWholeCourse(benchmark::State& state) {
  Course c;
  for (auto _ : state) {
    QPainter p(&c.image);
    rt::qt::paintForm(p, *c.form);
  }
}
BENCHMARK(BM_PaintWholeCourse)->Unit(benchmark::kMicrosecond);

// One tick of the red gate: the strip it left and the strip it entered. Arg 1 draws only
// the controls touching that area, as the window does; arg 0 leaves it to the painter's
// clip alone and draws every control: what the skipping saves.
void BM_PaintGateStep(benchmark::State& state) {
  Course c;
  const bool skipOutside = state.range(0) != 0;
  const rt::Control& gate = c.form->control("Command4");
  const QRect area = rt::qt::damageRect({gate.Left - 20, gate.Top, gate.Width + 20, gate.Height});
  for (auto _ : state) {
    QPainter p(&c.image);
    p.setClipRect(area);
    if (skipOutside) {
      rt::qt::paintForm(p, *c.form, area);
    } else {
      rt::qt::paintForm(p, *c.form);
    }
  }
}
BENCHMARK(BM_PaintGateStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One 16 ms frame with everything moving (the clock, the gates, both crosses): the runtime
// steps, and the window repaints what the step damaged, as it does on screen. Arguments:
// the device pixel ratio, and 1 to copy blocks and labels from images kept per look as
// the window does (0 draws them in place).
struct DamageHost : rt::Host {
  QRegion damage;
  void invalidate(rt::Form&, const rt::Rect& r) override { damage += rt::qt::damageRect(r); }
};

void BM_PaintMotionFrame(benchmark::State& state) {
  DamageHost host;
  sorori::Program program(host);
  rt::Runtime& runtime = program.runtime();
  rt::Form& course = runtime.Load(sorori::kCourseScreen);
  runtime.Show(course);
  const qreal dpr = static_cast<qreal>(state.range(0));
  rt::qt::ControlImages images;
  rt::qt::ControlImages* kept = state.range(1) != 0 ? &images : nullptr;
  QImage image = rt::qt::renderForm(course, dpr);
  for (const char* t : {"Timer1", "Timer2", "Timer4", "Timer6", "Timer8", "Timer12", "Timer18", "Timer20"}) {
    course.control(t).Enabled = true;
  }
  for (auto _ : state) {
    state.PauseTiming();
    host.damage = QRegion();
    runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
    state.ResumeTiming();
    QPainter p(&image);
    p.setClipRegion(host.damage);
    rt::qt::paintForm(p, course, host.damage, kept);
  }
}
BENCHMARK(BM_PaintMotionFrame)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Args({2, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  rt::qt::installFontSubstitutes();
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
