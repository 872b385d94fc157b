// sorori-course-paths FILE: the rectangles that move at the course's peak, the three gates
// and both crosses (centres and arms), tick by tick over a whole cycle of the crosses, as
// the course's own timers move them on the headless runtime. One line per tick and block:
// "TICK LEFT TOP WIDTH HEIGHT RRGGBB", in pixels as the window draws them. The bare
// motion window of the process benchmark replays them.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/qt/renderer.h"
#include "runtime/runtime.h"
#include "cli/command_line.h"

int main(int argc, char** argv) {
  CLI::App cli("Writes the rectangles that move at the course's peak, tick by tick over a whole cycle of the\n"
               "crosses, for the bare motion window of the process benchmark.",
               "sorori-course-paths");
  sorori::cli::useHouseHelp(cli, "usage: sorori-course-paths FILE\n", "");
  std::string path;
  cli.add_option("FILE", path, "where the lines go: TICK LEFT TOP WIDTH HEIGHT RRGGBB, in pixels")->required();
  if (const auto stop = sorori::cli::parse(cli, argc, argv, [](const CLI::ParseError&) {
        std::fprintf(stderr, "usage: sorori-course-paths FILE\n");
        return 2;
      })) {
    return *stop;
  }
  namespace legend = sorori::legend;
  sorori::HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();
  sorori::SwitchScreen(*runtime.currentForm(), sorori::kCourseScreen);
  rt::Form& course = *runtime.currentForm();

  std::vector<const rt::Control*> moving;
  for (const legend::Gate& g : legend::kGates) {
    moving.push_back(&course.control(g.block));
    course.control(g.rightward).Enabled = true;
  }
  for (const legend::Cross* c : {&legend::kBlueCross, &legend::kRedCross}) {
    moving.push_back(&course.control(c->centre));
    for (std::string_view arm : c->arms) moving.push_back(&course.control(arm));
    course.control(c->centreTimers[0]).Enabled = true;
    course.control(c->armTimers[0]).Enabled = true;
  }

  constexpr int kCycleTicks = 7920;  // the crosses come back to where they started
  std::ofstream out(path);
  for (int tick = 0; tick < kCycleTicks && out; ++tick) {
    for (const rt::Control* c : moving) {
      const QRect r = rt::qt::pixelRect(c->bounds());
      const rt::Colour bgr = c->BackColor;
      const unsigned rgb = rt::redOf(bgr) << 16 | rt::greenOf(bgr) << 8 | rt::blueOf(bgr);
      char line[96];
      std::snprintf(line, sizeof line, "%d %d %d %d %d %06X\n", tick, r.x(), r.y(), r.width(), r.height(), rgb);
      out << line;
    }
    runtime.runFor(rt::Runtime::kMinimumTimerPeriodMs);
  }
  if (!out) {
    std::fprintf(stderr, "sorori-course-paths: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
