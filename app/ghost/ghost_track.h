#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/replay/replay_script.h"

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

  // The first run of `script` that passes the S mark, played headless as the driver plays
  // it; the error says why there is none.
  static std::variant<GhostTrack, std::string> of(const ReplayScript& script);

  // Where the pointer was `t` ms after the S mark: on the S mark before it, where it
  // ended after its last input.
  Place at(std::int64_t t) const;
  const std::vector<Place>& places() const { return places_; }

 private:
  std::vector<Place> places_;  // in time order, the first at 0 on the S mark
};

}  // namespace sorori
