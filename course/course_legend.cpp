/*
 * Gathers the legend's name constants into one list and answers questions about a control from it.
 * makeEntries builds the list, entries keeps it, entryOf indexes it by name, and isDeadly combines
 * the role found there with the control's current kind, visibility and colour. List and index are
 * built on first use and not changed afterwards.
 */
#include "course/course_legend.h"

#include <unordered_map>
#include <vector>

#include "frame/palette.h"

namespace sorori::legend {

namespace {

std::vector<Entry> makeEntries() {
  std::vector<Entry> out = {
      {kWalls, Role::Wall},           {kBars, Role::Bar},
      {kSweeper, Role::Sweeper},      {kSMark, Role::SMark},
      {kFirstPMark, Role::PMark, 1},  {kSecondPMark, Role::PMark, 2},
      {kBlackBlock, Role::BlackBlock, 3}, {kEMark, Role::EMark},
      {kLeftBarZone, Role::BarZone, 1}, {kRightBarZone, Role::BarZone, 2},
      {kUpperArea, Role::UpperArea},  {kTimeCaption, Role::TimeCaption},
      {kTimeBox, Role::TimeBox},      {kClock, Role::Clock},
      {kSweeperMotion, Role::SweeperMotion},
  };
  for (int g = 0; g < 3; ++g) {
    // Numbers count from 1 while the arrays count from 0: kGates[0], the red gate, is gate 1, and
    // its two timers share that number.
    out.push_back({kGates[g].block, Role::Gate, g + 1});
    out.push_back({kGates[g].rightward, Role::GateMotion, g + 1});
    out.push_back({kGates[g].leftward, Role::GateMotion, g + 1});
  }
  for (int k = 0; k < 12; ++k) out.push_back({kCheckpoints[k], Role::Checkpoint, k + 1});
  const Cross* crosses[] = {&kBlueCross, &kRedCross};
  for (int c = 0; c < 2; ++c) {
    const Cross& x = *crosses[c];
    out.push_back({x.centre, Role::CrossCentre, c + 1});
    for (std::string_view n : x.arms) out.push_back({n, Role::CrossArm, c + 1});
    for (std::string_view n : x.centreTimers) out.push_back({n, Role::CentreMotion, c + 1});
    for (std::string_view n : x.armTimers) out.push_back({n, Role::ArmMotion, c + 1});
  }
  return out;
}

}  // namespace

std::span<const Entry> entries() {
  static const std::vector<Entry> all = makeEntries();
  return all;
}

std::optional<Entry> entryOf(std::string_view name) {
  static const std::unordered_map<std::string_view, Entry> byName = [] {
    std::unordered_map<std::string_view, Entry> m;
    // The keys view string literals, so they stay valid; emplace would keep the first entry if a
    // name came twice.
    for (const Entry& e : entries()) m.emplace(e.name, e);
    return m;
  }();
  const auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

bool isDeadly(const rt::Control& control) { return isDeadly(control, entryOf(control.name())); }

bool isDeadly(const rt::Control& control, const std::optional<Entry>& e) {
  if (control.kind() != rt::ControlKind::Block || !control.Visible) return false;
  // A visible block left out of the legend therefore behaves like a wall.
  if (!e) return true;
  switch (e->role) {
    case Role::SMark:
    case Role::PMark:
    case Role::EMark: return false;
    // The colour is read at each call, so the answer changes as soon as the block is recoloured.
    case Role::BlackBlock: return control.BackColor.get() == kBlack;
    default: return true;
  }
}

}  // namespace sorori::legend
