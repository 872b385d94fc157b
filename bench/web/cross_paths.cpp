// sorori-cross-paths: the places of the ten blocks of the two revolving crosses, tick by
// tick over a whole cycle, as the course's own timers move them on the headless runtime,
// in pixels as the page draws them (the page's pixel rule at ratio 1). The crosses are
// started as a run starts them: the cursor passes the S mark and the three P marks.
// Writes to standard output a script for the bench pages:
//   const SORORI_CROSS_PATHS = {ticks, blocks: [{w, h, colour, x: [...], y: [...]}, ...]};
// x[i], y[i]: the block's top-left pixel after tick i (0: where the crosses start).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/runtime.h"
#include "runtime/draw/pixel_grid.h"

namespace {

void pass(rt::Runtime& runtime, std::string_view name) {
  const rt::Rect r = runtime.currentForm()->control(name).bounds();
  runtime.mouseMove(r.left + r.width / 2, r.top + r.height / 2);
  runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
}

}  // namespace

int main() {
  namespace legend = sorori::legend;
  sorori::HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();
  sorori::SwitchScreen(*runtime.currentForm(), sorori::kCourseScreen);
  for (std::string_view mark : {legend::kSMark, legend::kFirstPMark, legend::kSecondPMark, legend::kBlackBlock}) {
    pass(runtime, mark);
  }
  runtime.mouseLeave();
  rt::Form& course = *runtime.currentForm();
  if (course.name() != sorori::kCourseScreen || !course.control(legend::kBlueCross.centreTimers[0]).Enabled) {
    std::fprintf(stderr, "sorori-cross-paths: the third P mark did not start the crosses\n");
    return 1;
  }

  struct Path {
    const rt::Control* block;
    std::string x, y;
  };
  std::vector<Path> paths;
  for (const legend::Cross* c : {&legend::kBlueCross, &legend::kRedCross}) {
    paths.push_back({&course.control(c->centre), {}, {}});
    for (std::string_view arm : c->arms) paths.push_back({&course.control(arm), {}, {}});
  }
  const rt::draw::PixelGrid grid(1.0);
  constexpr int kCycleTicks = 7920;  // the crosses come back to where they started
  for (int tick = 0; tick <= kCycleTicks; ++tick) {
    for (Path& p : paths) {
      const rt::draw::DeviceRect r = grid.rect(p.block->bounds());
      p.x += (tick ? "," : "") + std::to_string(r.x);
      p.y += (tick ? "," : "") + std::to_string(r.y);
    }
    runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
  }
  std::printf("// Written by sorori-cross-paths from the course's own timers.\n");
  std::printf("const SORORI_CROSS_PATHS = {ticks: %d, blocks: [\n", kCycleTicks);
  for (const Path& p : paths) {
    const rt::draw::DeviceRect r = grid.rect(p.block->bounds());
    const rt::Colour c = p.block->BackColor;
    std::printf("  {w: %d, h: %d, colour: 'rgb(%u,%u,%u)',\n   x: [%s],\n   y: [%s]},\n", r.w, r.h, rt::redOf(c),
                rt::greenOf(c), rt::blueOf(c), p.x.c_str(), p.y.c_str());
  }
  std::printf("]};\n");
  return 0;
}
