#include "app/ghost/ghost_race.h"

#include <utility>

#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori {

GhostRace::GhostRace(rt::qt::QtHost& host, Program& program, GhostTrack track)
    : host_(host), program_(program), track_(std::move(track)), pointer_(host.window(), ReplayPointer::Look::Ghost) {
  frames_.setInterval(rt::qt::QtHost::kFrameMs);
  frames_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frames_, &QTimer::timeout, [this] { frame(); });
  program_.runtime().observe(*this);
  if (const rt::Form* f = program_.runtime().currentForm()) shown(*f, program_.runtime().now());
}

GhostRace::~GhostRace() { program_.runtime().unobserve(*this); }

void GhostRace::lookForTheStart() {
  // Only the S mark starts the course's clock, and only a mouse report reaches it: once it
  // runs, the last input seen was the one that passed the S mark.
  if (!onCourse_ || started_) return;
  const rt::Form* f = program_.runtime().currentForm();
  if (f && f->control(legend::kClock).Enabled.get()) started_ = lastInput_;
}

void GhostRace::input(const rt::Input& input) {
  lookForTheStart();
  lastInput_ = input.t;
}

void GhostRace::tick(const rt::Control&, std::int64_t) { lookForTheStart(); }

void GhostRace::shown(const rt::Form& form, std::int64_t) {
  // Every course is a fresh race; on any other screen there is no ghost.
  onCourse_ = form.name() == kCourseScreen;
  started_.reset();
  if (onCourse_) {
    frames_.start();
    frame();
  } else {
    frames_.stop();
    pointer_.hide();
  }
}

void GhostRace::frame() {
  if (!onCourse_) return;
  lookForTheStart();
  // The logical time of this moment on the host's clock, stalls taken out as the game's.
  const std::int64_t now = host_.now() - host_.paused();
  const GhostTrack::Place p = track_.at(started_ ? now - *started_ : -1);
  pointer_.moveTo(p.x, p.y);
}

}  // namespace sorori
