#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/control.h"

// The legend of the course: what each control of the course screen is in the game. The
// runtime names stay what they are (the handlers' names and the keys of every dump); the
// legend says which of them is the S mark, which label is checkpoint 7, which timers move
// the red gate. The course, its tests and the development tools all read the course
// through it.
namespace sorori::legend {

enum class Role {
  Wall,         // a green block of the maze (the Command1 array)
  Bar,          // a green bar of the bar corridor (the Command2 array), pushed by the bar zones
  Gate,         // a gate sliding along the bottom lane: red, blue, yellow
  CrossCentre,  // the centre block of a revolving cross: blue, red
  CrossArm,     // one of the four arms of a cross
  Sweeper,      // the red block that crosses the course when the upper area is entered unduly
  SMark,        // starts the run
  PMark,        // the first and second P marks
  BlackBlock,   // deadly while black; the second P mark turns it into the third P mark
  EMark,        // the goal: a click on it wins once the chain is done
  Checkpoint,   // an unseen zone of the checkpoint chain, 1 to 12 in course order
  BarZone,      // an unseen half of the bar corridor: 1 left, 2 right
  UpperArea,    // the unseen guard of the upper area
  TimeCaption,  // "TIME"
  TimeBox,      // the seconds of the run
  Clock,        // the timer of the run's seconds
  GateMotion,   // the timers of a gate: rightward, then leftward
  SweeperMotion,
  CentreMotion,  // the four timers of a cross centre: down, right, up, left
  ArmMotion,     // the four timers of a cross's arms: one quarter turn each
};

// One control (or control array) of the course: its runtime name, what it is, and which
// one of its kind (checkpoint k, P mark k, gate k, cross k, ... counted from 1; 0 if the
// kind has one member).
struct Entry {
  std::string_view name;
  Role role;
  int number = 0;
};

// --- The controls the route is made of.
inline constexpr std::string_view kSMark = "Command8";
inline constexpr std::string_view kFirstPMark = "Command3";   // starts the gates
inline constexpr std::string_view kSecondPMark = "Command6";  // turns the black block into a P mark
inline constexpr std::string_view kBlackBlock = "Command7";   // the third P mark: stops the gates, starts the crosses
inline constexpr std::string_view kEMark = "Command20";
inline constexpr std::string_view kWalls = "Command1";        // control array
inline constexpr std::string_view kBars = "Command2";         // control array, elements 0 to 2 from the top
inline constexpr std::string_view kSweeper = "Command21";
// A gate of the bottom lane and its two timers: one slides it right, the other left.
struct Gate {
  std::string_view block;
  std::string_view rightward;
  std::string_view leftward;
};
// Red, blue, yellow.
inline constexpr std::array<Gate, 3> kGates = {{
    {"Command4", "Timer2", "Timer3"},
    {"Command5", "Timer4", "Timer5"},
    {"Command9", "Timer6", "Timer7"},
}};
// The checkpoint zones in the order the chain needs them.
inline constexpr std::array<std::string_view, 12> kCheckpoints = {"Label4",  "Label5",  "Label6",  "Label2",
                                                                  "Label9",  "Label10", "Label11", "Label12",
                                                                  "Label13", "Label14", "Label15", "Label16"};
inline constexpr std::string_view kLeftBarZone = "Label1";
inline constexpr std::string_view kRightBarZone = "Label3";
inline constexpr std::string_view kUpperArea = "Label17";
inline constexpr std::string_view kTimeCaption = "Label7";
inline constexpr std::string_view kTimeBox = "Label8";
inline constexpr std::string_view kClock = "Timer1";
inline constexpr std::string_view kSweeperMotion = "Timer24";

// A revolving cross: its centre, its arms in the order they stand left of, below, right of
// and above the centre at the start, and the two chains of timers that move them.
struct Cross {
  std::string_view centre;
  std::array<std::string_view, 4> arms;
  std::array<std::string_view, 4> centreTimers;  // down, right, up, left
  std::array<std::string_view, 4> armTimers;     // quarter turns in order
};
inline constexpr Cross kBlueCross{"Command10",
                                  {"Command11", "Command12", "Command13", "Command14"},
                                  {"Timer12", "Timer13", "Timer14", "Timer15"},
                                  {"Timer8", "Timer9", "Timer10", "Timer11"}};
inline constexpr Cross kRedCross{"Command19",
                                 {"Command15", "Command16", "Command17", "Command18"},
                                 {"Timer16", "Timer17", "Timer18", "Timer19"},
                                 {"Timer20", "Timer21", "Timer22", "Timer23"}};

// Every control of the course by its runtime name (control arrays once, by their name).
std::span<const Entry> entries();
// The entry of a runtime name ("Command1" for any element of the walls); none for a name
// the course does not have.
std::optional<Entry> entryOf(std::string_view name);

// Does touching this block end a run? Every visible block but the S, P and E marks, and the
// black block only while it is black.
bool isDeadly(const rt::Control& control);
// The same, for a control whose entry has been looked up already.
bool isDeadly(const rt::Control& control, const std::optional<Entry>& entry);

}  // namespace sorori::legend
