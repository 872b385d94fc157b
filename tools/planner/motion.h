#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/planner/lattice.h"
#include "tools/planner/session.h"

namespace sorori::planner {

// What the course's own timers do after a report that starts them, learnt by playing the
// plan so far in a fresh program, taking the cursor out of the window and letting the
// virtual clock run tick by tick.
struct Motion {
  std::int64_t t0 = 0;               // the instant of the report that started the motion
  std::vector<Block> still;          // deadly blocks that stayed put all along
  std::vector<std::string> moving;   // deadly blocks that moved
  // frames[k][i]: where moving[i] stands after k ticks (frames[0]: at the report).
  std::vector<std::vector<rt::Rect>> frames;
  // Per lattice point: index into hitNames of the topmost control there once the moving
  // blocks are out of the way (so a zone counts as reachable wherever only they cover it).
  std::vector<std::int16_t> hit;
  std::vector<std::string> hitNames;  // [0] is "" (bare background)

  int ticks() const { return static_cast<int>(frames.size()) - 1; }
  const std::string& hitAt(const Lattice& lat, Pt p) const {
    return hitNames[static_cast<std::size_t>(hit[static_cast<std::size_t>(lat.index(p))])];
  }
};

Motion recordMotion(const std::vector<Report>& prefix, int ticks, const Lattice& lat);

// One thing a report must land on.
struct Goal {
  std::string target;    // the control the report must hit
  bool trigger = false;  // the report starts timers of its own: it comes half a period off
                         // the grid of the motion's ticks (see below); it ends the search
  bool click = false;    // the report is the click that ends the run; it ends the search
};

struct SearchParams {
  int staticMargin = 30;   // twips kept from blocks that stand still
  int movingMargin = 90;   // twips kept from moving blocks, one tick either side as well
  int horizon = 0;         // the latest tick (of the motion) the search may use
  // Weight of the distance still to go against the ticks spent (1: the fastest way; more:
  // a way found sooner).
  double greed = 1.0;
  // Clicks only at instants this allows (the clock should not be about to tick).
  std::function<bool(std::int64_t)> clickAllowed;
};

struct SearchOutcome {
  bool found = false;
  std::vector<Report> reports;  // the moves, ending with the last goal's report; each goal's report carries its target
  std::size_t expanded = 0;     // states looked at
};

// A time-space search through moving blocks. The motion's ticks fall at t0 + 16k; the
// cursor reports on the grid between them, at t0 + 16k + 8, so that a report and a tick
// never come at the same instant and a few milliseconds of real-window jitter change
// nothing. The search starts with the cursor at `start` before the report that sees k0
// ticks, and must land on the goals in order. A trigger goal is hit at the instant of a
// tick, t0 + 16k: the motion it starts then ticks half a period away from the reports that
// follow, just as this one does.
//
// States are (point, goals done, stretch of ticks the point stays clear): the cursor may
// rest anywhere through a clear stretch, so only the earliest arrival in each counts. A
// landing point keeps the moving margin in the frames it rests through and one frame
// either side; a stroke keeps it in the frame it is made in and the one before.
SearchOutcome searchMotion(const Motion& motion, const Lattice& lat, Pt start, int k0, std::span<const Goal> goals,
                           const SearchParams& params);

}  // namespace sorori::planner
