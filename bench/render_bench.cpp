#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/course_on_view.h"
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
