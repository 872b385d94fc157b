#include "app/runs/ghost_track.h"

#include <algorithm>

#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori {

GhostTrack::Place GhostTrack::at(std::int64_t t) const {
  if (places_.empty()) return {t, -1, -1};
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
