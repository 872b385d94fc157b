#pragma once

#include <cstdint>

#include "app/runs/ghost_track.h"
#include "app/program.h"
#include "runtime/host_core.h"
#include "runtime/runtime.h"

namespace sorori {

// A run raced as a ghost: on the course, from the moment the player passes the S mark,
// the ghost's pointer is drawn, translucent, where the raced run's pointer was at the same
// time since its own S mark; before that it waits on the S mark, after its last input it
// stays where it ended. It is only drawn: it takes no part in the game.
class GhostRace : public rt::Observer {
 public:
  // `ghost` draws the ghost's pointer over the window `host` keeps.
  GhostRace(rt::HostCore& host, Program& program, GhostTrack track);
  ~GhostRace() override;
  GhostRace(const GhostRace&) = delete;
  GhostRace& operator=(const GhostRace&) = delete;

  void input(const rt::Input& input) override;
  void tick(const rt::Control& timer, std::int64_t t) override;
  void shown(const rt::Form& form, std::int64_t t) override;

  // Puts the ghost where its run was at this moment; every frame while the course is on view.
  void frame();

 private:
  rt::HostCore& host_;
  Program& program_;
  GhostTrack track_;
  RaceStart race_;  // when the player passed the S mark
};

}  // namespace sorori
