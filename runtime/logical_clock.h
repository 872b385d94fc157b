#pragma once

#include <cstdint>
#include <optional>

namespace rt {

class Runtime;

// The runtime's logical time on a real clock, for a host that reads one (a window, a web
// page). The runtime only ever moves on logical time; this maps the host's real clock
// (milliseconds on any monotonic clock) onto it:
//
//   logical = real - paused
//
// Each time the host wakes, for a timer or an input, it calls catchUp with the real time:
// every deadline due by the matching logical time fires, in order, each at its own
// logical time, however late the host woke, so the window runs the same timeline as the
// headless driver whatever the machine's load. The host then hands over its input, which
// runs at the logical time catchUp returned.
//
// A host that wakes more than kMaxCatchUpMs after the runtime's earliest deadline has
// stalled (a stopped process, a sleeping laptop): that lateness is taken out of logical
// time as a pause (`paused` grows by it) and the game resumes where it stood, instead of
// running every tick it missed at once. A lateness up to kMaxCatchUpMs is caught up.
// Waiting with nothing due is no stall: an idle clock just runs on.
class LogicalClock {
 public:
  static constexpr std::int64_t kMaxCatchUpMs = 250;

  // Logical time `runtime.now()` is real time `real` from here on.
  LogicalClock(Runtime& runtime, std::int64_t real);

  // The host is awake at real time `real`: brings the runtime up to the matching logical
  // time (firing what fell due) and returns that time.
  // With a `limit`, logical time goes no further than that for now (a host that must
  // hand over an input at exactly that time holds the clock there); what lies beyond is
  // caught up on a later call.
  std::int64_t catchUp(std::int64_t real, std::optional<std::int64_t> limit = std::nullopt);
  // The real time at which logical time `logical` falls, as the clock stands now.
  std::int64_t realTime(std::int64_t logical) const { return logical + offset_; }
  // The real time at which the runtime's next deadline falls due, if a timer runs.
  std::optional<std::int64_t> nextWake() const;
  // Real milliseconds taken out of logical time as pauses so far.
  std::int64_t paused() const { return offset_ - origin_; }
  // Takes `ms` real milliseconds out of logical time as a pause: the host held the game
  // that long (a hidden page), and it goes on from where it stood.
  void pause(std::int64_t ms) {
    if (ms > 0) offset_ += ms;
  }

 private:
  Runtime& runtime_;
  std::int64_t origin_;  // real - logical at the start
  std::int64_t offset_;  // real - logical now
};

}  // namespace rt
