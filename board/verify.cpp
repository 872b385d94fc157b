#include "board/verify.h"

#include <algorithm>
#include <variant>

#include "app/program.h"
#include "app/runs/run_reader.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"
#include "runtime/form.h"
#include "script/reader.h"

namespace sorori::board {

namespace {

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

namespace {

// Watches the first run past its S mark for the board's rule: the segment between two
// reports must not pass through a block, as the course stands when the later one comes
// (gates and crosses move). It also keeps where that run ended, for a refusal's reason.
class Fairness : public PassObserver {
 public:
  explicit Fairness(Verdict& v) : v_(v) {}

  void before(const scenario::Command& c, const Program& program, std::optional<std::int64_t> racing) override {
    wasRacing_ = racing.has_value();
    if (!racing || !hasPoint(c) || !last_ || !v_.fair) return;
    const rt::Runtime& runtime = program.runtime();
    const rt::Form* form = onView(runtime);
    if (!form) return;
    for (const rt::Control* block : form->paintOrder()) {
      if (!block->Visible || !legend::isDeadly(*block)) continue;
      const rt::Rect r = block->bounds();
      if (passesThrough(last_->x, last_->y, c.x, c.y, r.left, r.top, r.width, r.height)) {
        v_.fair = false;
        v_.unfairTick = (runtime.now() - *racing) / scenario::kTickMs;
        v_.unfairLine = c.line;
        v_.unfairBlock = block->displayName();
        return;
      }
    }
  }

  void after(const scenario::Command& c, const Program& program, std::optional<std::int64_t> racing) override {
    if (racing && hasPoint(c)) last_ = Point{c.x, c.y};
    if (wasRacing_ && !racing && !endLine_) {
      endLine_ = c.line;
      const rt::Form* form = onView(program.runtime());
      endedOn_ = form ? std::string(form->name()) : std::string("the program's end");
    }
  }

  // Why a run that did not clear is refused.
  std::string missed() const {
    if (endLine_)
      return "line " + std::to_string(*endLine_) + ": the run ends on " + endedOn_ + ", not on " +
             std::string(kClearScreen);
    return "the run ends on the course, before the clear screen";
  }

 private:
  Verdict& v_;
  bool wasRacing_ = false;
  std::optional<Point> last_;
  std::optional<std::int64_t> endLine_;
  std::string endedOn_;
};

}  // namespace

Verdict verifyRun(std::string_view bytes) {
  Verdict v;
  Fairness fairness(v);
  auto checked = checkRun(bytes, "the run", RunCheck{.observer = &fairness});
  if (const auto* f = std::get_if<scenario::Fault>(&checked)) {
    v.fault = f->describe();
    v.fair = true, v.unfairTick = -1;
    return v;
  }
  const CheckedRun& run = std::get<CheckedRun>(checked);
  if (run.clearSeconds) {
    v.cleared = true;
    v.clearSeconds = *run.clearSeconds;
    v.lengthMs = run.lengthMs.value_or(0);
    v.splits = run.checkpoints;
    return v;
  }
  v.splits.clear();
  if (run.summary.runs.empty()) v.fault = "the run never comes to the course";
  else if (!run.startedAt) v.fault = "the run never passes the S mark";
  else v.fault = fairness.missed();
  v.fair = true, v.unfairTick = -1;
  return v;
}

}  // namespace sorori::board
