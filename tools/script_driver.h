#pragma once

#include <iosfwd>

namespace sorori {

// The scenario driver: runs the whole program headless on a virtual clock, starting on
// the title screen, and carries out one command per line of `in`:
//
//   tick N        advance virtual time by N minimum timer periods (N >= 1)
//   wait MS       advance virtual time by MS milliseconds
//   move X Y      one mouse-move report at (X, Y) twips of the client area; a point
//                 outside it means the cursor has left the window
//   press         left button down at the cursor
//   release       left button up at the cursor
//   click X Y     move X Y, press, release
//   resize W H    the user resizes the current window to an outer W x H twips
//   close         the user closes the current window
//   dump          print the program's state as one line of JSON
//
// `#` starts a comment; blank lines are ignored. Only dumps go to `out`. A line that
// cannot be read (or any command but dump once the program has ended) writes one
// message naming the line to `err` and returns 2; otherwise returns 0.
int runScript(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace sorori
