/*
 * Turns a replay script into a pointer track by playing it in a windowless program while a local
 * observer notes where the pointer goes. The playing stops early once the started run leaves the
 * course, and the times are then shifted to count from the S mark.
 */
#include "app/ghost/ghost_track.h"

#include <algorithm>
#include <optional>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori {

std::variant<GhostTrack, std::string> GhostTrack::of(const ReplayScript& script) {
  HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();
  // Every place the pointer went, at the time it went there.
  struct Moves : rt::Observer {
    void input(const rt::Input& in) override {
      if (in.kind == rt::Input::Kind::Move) places.push_back({in.t, in.x, in.y});
      if (in.kind == rt::Input::Kind::Leave) places.push_back({in.t, -1, -1});
    }
    std::vector<Place> places;
  } moves;
  runtime.observe(moves);
  std::optional<std::int64_t> start;
  for (const ReplayScript::Step& step : script.steps) {
    if (runtime.ended()) break;
    runtime.advanceTo(step.t);
    // The count before the step shows whether this very step moved the pointer; a running clock
    // alone does not set the start.
    const std::size_t before = moves.places.size();
    scenario::carryOut(runtime, step.command);
    const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
    if (start) {
      if (!f || f->name() != kCourseScreen) break;  // the run is over
      continue;
    }
    // The run is on from the move that passed the S mark: the course's clock runs.
    if (f && f->name() == kCourseScreen && f->control(legend::kClock).Enabled.get() && moves.places.size() > before) {
      start = moves.places.back().t;
      // The passing move stays as the first place: a pass at 5200 ms and a move at 5350 ms become
      // 0 and 150 below.
      moves.places.erase(moves.places.begin(), moves.places.end() - 1);
    }
  }
  if (!start) {
    runtime.unobserve(moves);
    return std::string("its run never passes the S mark");
  }
  runtime.unobserve(moves);
  GhostTrack track;
  for (Place p : moves.places) {
    p.t -= *start;
    track.places_.push_back(p);
  }
  return track;
}

GhostTrack::Place GhostTrack::at(std::int64_t t) const {
  // Finds the first place later than t, and the one before it holds: with places at 0, 40 and 90,
  // t = 60 gives the one at 40, and t = -5 the first.
  auto it = std::upper_bound(places_.begin(), places_.end(), t, [](std::int64_t v, const Place& p) { return v < p.t; });
  if (it == places_.begin()) return places_.front();
  return *std::prev(it);
}

}  // namespace sorori
