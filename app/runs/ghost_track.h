#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/runtime.h"

namespace sorori {

// Where a run's pointer was, from the moment it passed the S mark: the run a player races
// as a ghost. Times are milliseconds since that run's own S mark.
class GhostTrack {
 public:
  struct Place {
    std::int64_t t;  // ms since the S mark
    int x, y;        // twips of the client area; negative: the pointer had left the window
    friend bool operator==(const Place&, const Place&) = default;
  };

  GhostTrack() = default;
  // The places of a run's pointer, in time order, the first at 0 on the S mark (as the
  // run reader follows them: see checkRun).
  explicit GhostTrack(std::vector<Place> places) : places_(std::move(places)) {}

  // Where the pointer was `t` ms after the S mark: on the S mark before it, where it
  // ended after its last input.
  Place at(std::int64_t t) const;
  const std::vector<Place>& places() const { return places_; }

 private:
  std::vector<Place> places_;  // in time order, the first at 0 on the S mark
};

// The player's side of a race: when the player passed the S mark on the course on view,
// and so where the ghost is at a moment of the game's time. A host's race tells it of the
// screens shown, the inputs and the ticks it sees.
class RaceStart {
 public:
  // Every course is a fresh race; on any other screen there is no ghost.
  void shown(const rt::Form& form);
  void input(const rt::Runtime& runtime, std::int64_t t);
  void tick(const rt::Runtime& runtime);

  bool onCourse() const { return onCourse_; }
  // The game's time at which the player passed the S mark of this course, once passed.
  std::optional<std::int64_t> started() const { return started_; }
  // Where `track`'s pointer is at the game's time `now` (only on the course).
  GhostTrack::Place ghostAt(const GhostTrack& track, const rt::Runtime& runtime, std::int64_t now);

 private:
  void lookForTheStart(const rt::Runtime& runtime);

  bool onCourse_ = false;
  std::int64_t lastInput_ = 0;
  std::optional<std::int64_t> started_;
};

}  // namespace sorori
