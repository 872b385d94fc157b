#include "board/verify.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <variant>

#include "app/driver/script_driver.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/form.h"
#include "script/reader.h"

namespace sorori::board {

namespace {

// The chain's flags, in the order the checkpoints are passed.
constexpr std::array<std::string_view, 12> kPassFlags = {"Pass1", "Pass2", "Pass3",  "Pass4",  "Pass5",  "Pass6",
                                                         "Pass7", "Pass8", "Pass9", "Pass10", "Pass11", "Pass12"};

bool hasPoint(const scenario::Command& c) { return c.verb == scenario::Verb::Move || c.verb == scenario::Verb::Click; }

const rt::Form* onView(const rt::Runtime& runtime) { return runtime.ended() ? nullptr : runtime.currentForm(); }

struct Point {
  int x, y;
};

}  // namespace

bool passesThrough(int x0, int y0, int x1, int y1, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // The block's points as a closed box of the plane: a control owns [left, left + width).
  const double lo[2] = {double(left), double(top)};
  const double hi[2] = {double(left + width - 1), double(top + height - 1)};
  const double p[2] = {double(x0), double(y0)};
  const double d[2] = {double(x1 - x0), double(y1 - y0)};
  double enter = -1e300, exit = 1e300;
  int enterAxis = -1, exitAxis = -1;
  bool enterTie = false;
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0) {
      // Along the other axis: this one is crossed only if the segment lies strictly within it.
      if (p[a] <= lo[a] || p[a] >= hi[a]) return false;
      continue;
    }
    double t0 = (lo[a] - p[a]) / d[a], t1 = (hi[a] - p[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = a;
      enterTie = false;
    } else if (t0 == enter) {
      enterTie = true;
    }
    if (t1 < exit) {
      exit = t1;
      exitAxis = a;
    }
  }
  // Both ends outside the block, and a stretch of the segment inside it.
  if (!(enter > 0 && exit < 1 && enter < exit)) return false;
  // In by one side and out by the opposite one: the same axis both times (through a corner,
  // either axis).
  return enterTie || enterAxis == exitAxis;
}

Verdict verifyRun(std::string_view bytes) {
  Verdict v;
  std::istringstream in{std::string(bytes)};
  scenario::Reader reader(in, "the run");
  ScriptDriver driver;
  const Program& program = driver.program();
  const rt::Runtime& runtime = program.runtime();

  enum class Stage { BeforeCourse, OnCourse, Done } stage = Stage::BeforeCourse;
  bool started = false;
  std::int64_t startMs = 0;
  std::optional<Point> last;
  for (;;) {
    auto next = reader.next();
    if (const auto* f = std::get_if<scenario::Fault>(&next)) {
      v.cleared = false;
      v.fault = f->describe();
      return v;
    }
    const auto* c = std::get_if<scenario::Command>(&next);
    if (!c) break;

    if (stage == Stage::OnCourse && started && hasPoint(*c)) {
      // The course as it stands when this report comes: gates and crosses move.
      if (last && v.fair) {
        if (const rt::Form* form = onView(runtime)) {
          for (const rt::Control* block : form->paintOrder()) {
            if (!block->Visible || !legend::isDeadly(*block)) continue;
            const rt::Rect r = block->bounds();
            if (passesThrough(last->x, last->y, c->x, c->y, r.left, r.top, r.width, r.height)) {
              v.fair = false;
              v.unfairTick = (runtime.now() - startMs) / scenario::kTickMs;
              v.unfairLine = c->line;
              v.unfairBlock = block->displayName();
              break;
            }
          }
        }
      }
      last = Point{c->x, c->y};
    }

    if (auto f = driver.run(*c)) {
      v.cleared = false;
      v.fault = f->describe();
      return v;
    }
    if (stage == Stage::Done) continue;

    const rt::Form* form = onView(runtime);
    if (stage == Stage::BeforeCourse) {
      if (form && form->name() == kCourseScreen) stage = Stage::OnCourse;
      else if (!form) break;
    }
    if (stage != Stage::OnCourse) continue;
    if (!form || form->name() != kCourseScreen) {
      stage = Stage::Done;
      if (form && form->name() == kClearScreen) {
        v.cleared = true;
        v.clearSeconds = program.module1().ElapsedSeconds;
        v.lengthMs = runtime.now() - startMs;
      } else {
        v.fault = "line " + std::to_string(c->line) + ": the run ends on " +
                  (form ? std::string(form->name()) : std::string("the program's end")) + ", not on " +
                  std::string(kClearScreen);
      }
      continue;
    }
    if (!started && form->control(legend::kClock).Enabled) {
      started = true;
      startMs = runtime.now();
      if (hasPoint(*c)) last = Point{c->x, c->y};
    }
    if (started) {
      while (v.splits.size() < kPassFlags.size() && form->variable(kPassFlags[v.splits.size()]) == 1)
        v.splits.push_back(runtime.now() - startMs);
    }
  }
  if (!v.cleared && !v.fault) {
    v.fault = stage == Stage::BeforeCourse ? "the run never comes to the course"
                                           : "the run ends on the course, before the clear screen";
  }
  if (!v.cleared) v.fair = true, v.unfairTick = -1;
  return v;
}

}  // namespace sorori::board
