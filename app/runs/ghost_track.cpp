#include "app/runs/ghost_track.h"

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
  auto it = std::upper_bound(places_.begin(), places_.end(), t, [](std::int64_t v, const Place& p) { return v < p.t; });
  if (it == places_.begin()) return places_.front();
  return *std::prev(it);
}

void RaceStart::shown(const rt::Form& form) {
  onCourse_ = form.name() == kCourseScreen;
  started_.reset();
}

void RaceStart::lookForTheStart(const rt::Runtime& runtime) {
  // Only the S mark starts the course's clock, and only a mouse report reaches it: once it
  // runs, the last input seen was the one that passed the S mark.
  if (!onCourse_ || started_) return;
  const rt::Form* f = runtime.currentForm();
  if (f && f->control(legend::kClock).Enabled.get()) started_ = lastInput_;
}

void RaceStart::input(const rt::Runtime& runtime, std::int64_t t) {
  lookForTheStart(runtime);
  lastInput_ = t;
}

void RaceStart::tick(const rt::Runtime& runtime) { lookForTheStart(runtime); }

GhostTrack::Place RaceStart::ghostAt(const GhostTrack& track, const rt::Runtime& runtime, std::int64_t now) {
  lookForTheStart(runtime);
  return track.at(started_ ? now - *started_ : -1);
}

}  // namespace sorori
