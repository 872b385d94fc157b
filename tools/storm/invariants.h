#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/module1.h"
#include "runtime/runtime.h"

namespace sorori::storm {

// An outer window size in twips.
struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What must hold between any two handlers of the game, read by name through the runtime
// as the scenario dump reads it:
//   - one screen loaded and on view, or the program ended with none;
//   - ElapsedSeconds never negative;
//   - the size rule: the four fixed screens at 9975 x 7665; the how-to pages at the size the
//     user last gave them (`howToSize`; the design size until then);
//   - on the course: the flags Pass1 to Pass14 only 0 or 1, Pass1 to Pass12 a prefix of the
//     chain, Pass13 and Pass14 set together; the three bars at one Left within 2888 to
//     3182, an even step from 3000; never both timers of a gate enabled; the crosses still
//     (no timer of theirs enabled) until the third P mark is passed, then exactly one timer
//     of each of their four chains enabled and the gates stopped; the two centres' Left
//     summing to 11880 and their Top to 3600; the clock running exactly once the S mark has
//     gone.
// Returns one line per broken rule; none when all hold.
std::vector<std::string> brokenInvariants(const rt::Runtime& runtime, const Module1Data& module1,
                                          std::optional<Size> howToSize = std::nullopt);

}  // namespace sorori::storm
