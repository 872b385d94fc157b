/*
 * Passes the runtime's inputs, ticks and screens to race_ and, while race_ reports the course on
 * view, has the host call frame() to place the ghost's pointer for the host's logical time.
 */
#include "app/ghost/ghost_race.h"

#include <optional>
#include <utility>

namespace sorori {

GhostRace::GhostRace(rt::HostCore& host, Program& program, GhostTrack track)
    : host_(host), program_(program), track_(std::move(track)) {
  program_.runtime().observe(*this);
  // A form already on view is handed to shown() here, so a race begun on the course need not wait
  // for the next screen.
  if (const rt::Form* f = program_.runtime().currentForm()) shown(*f, program_.runtime().now());
}

GhostRace::~GhostRace() {
  // The callback set in shown() captures this, so it is cleared before the object goes.
  host_.followFrames({});
  program_.runtime().unobserve(*this);
  host_.showPointer(rt::PointerLook::Ghost, std::nullopt);
}

void GhostRace::input(const rt::Input& input) { race_.input(program_.runtime(), input.t); }

void GhostRace::tick(const rt::Control&, std::int64_t) { race_.tick(program_.runtime()); }

void GhostRace::shown(const rt::Form& form, std::int64_t) {
  race_.shown(form);
  if (race_.onCourse()) {
    host_.followFrames([this] { frame(); });
    frame();
  } else {
    host_.followFrames({});
    host_.showPointer(rt::PointerLook::Ghost, std::nullopt);
  }
}

void GhostRace::frame() {
  if (!race_.onCourse()) return;
  // The logical time of this moment on the host's clock, stalls taken out as the game's.
  const GhostTrack::Place p = race_.ghostAt(track_, program_.runtime(), host_.logicalNow());
  host_.showPointer(rt::PointerLook::Ghost, rt::Point{p.x, p.y});
}

}  // namespace sorori
