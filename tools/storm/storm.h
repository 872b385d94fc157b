#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/scenario.h"
#include "tools/storm/invariants.h"

namespace sorori::storm {

// A small, fast random source whose sequence is the same on every platform and library
// (splitmix64), so that a seed names one storm everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A whole number from lo to hi, both included.
  std::int64_t between(std::int64_t lo, std::int64_t hi);
  // True with probability 1 / n.
  bool oneIn(std::int64_t n) { return between(1, n) == 1; }

 private:
  std::uint64_t state_;
};

// One input of a storm: a command of the scenario language (never `dump`), so that the
// events of one program run are a scenario that sorori-script replays.
using Event = scenario::Command;
// The event as a script line ("move 120 -4", "tick 3", ...).
std::string scriptLine(const Event& e);

// Where a storm found the game broken.
struct Failure {
  std::uint64_t seed = 0;
  std::int64_t event = 0;   // counted from 1 over the whole storm
  std::string line;         // the event as a script line
  std::string screen;       // the screen on view before the event
  std::vector<std::string> broken;
  std::string script;       // the run's events from program start, as a scenario
  std::string describe() const;
};

struct Stats {
  std::int64_t events = 0;
  std::int64_t programs = 0;        // program runs started (a new one each time one ends)
  std::int64_t virtualMs = 0;       // virtual time over all runs
  std::int64_t planEvents = 0;      // events taken from the winning plan
  std::map<std::string, std::int64_t> screens;  // events handed to each screen
};

// A storm of random input thrown at the whole program headless on the virtual clock, from
// a seed: moves inside the client area, on its edges and far outside it, short walks,
// unpaired presses and releases, clicks, ticks and waits of every length up to the
// scenario language's bound, resizes to any size, closes; now and then the planned winning
// run (if given) up to a random point, so that the gates, the crosses and the clear screen
// are reached too; and during a run, long shuffles across the bar corridor between the
// bars, which push the bars to and fro up to their limits. When the program ends, a new one starts. After every event the
// invariants are checked (brokenInvariants), and every tick is checked to belong to a
// loaded screen. The same seed and plan give the same storm, event for event.
class Storm {
 public:
  Storm(std::uint64_t seed, std::vector<Event> plan = {});
  ~Storm();
  Storm(const Storm&) = delete;
  Storm& operator=(const Storm&) = delete;

  // Runs `events` more events; stops at the first broken invariant and returns it.
  std::optional<Failure> run(std::int64_t events);
  Stats stats() const;

 private:
  class Run;
  Event nextEvent();
  Event randomEvent();

  std::uint64_t seed_;
  Random random_;
  std::vector<Event> plan_;
  std::size_t planAt_ = 0, planEnd_ = 0;  // playing plan_[planAt_, planEnd_) when planAt_ < planEnd_
  std::int64_t corridorMoves_ = 0;         // moves left to make in the bar corridor
  int corridorLean_ = 5;                   // of every ten of them, how many push left
  std::unique_ptr<Run> run_;
  Stats stats_;  // virtualMs: of the runs that have ended
};

}  // namespace sorori::storm
