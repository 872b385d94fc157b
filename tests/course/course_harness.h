#pragma once

// The whole program on a virtual clock with the course screen on view, and short-hands
// for the places of the course the tests steer the cursor to.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "course/course_legend.h"
#include "tests/support/program_harness.h"

namespace sorori::test {

// Points (twips) inside the parts of controls that no other control covers at load.
inline constexpr Point kSMark{300, 6000};
inline constexpr Point kFirstPMark{3450, 5750};
inline constexpr Point kSecondPMark{5400, 5750};
inline constexpr Point kBlackBlock{9450, 4800};
inline constexpr Point kEMark{6300, 2450};
inline constexpr Point kUpperArea{9000, 1000};
inline constexpr Point kLeftBarZone{2950, 2000};  // between two bars
inline constexpr Point kRightBarZone{3250, 2000};
inline constexpr Point kBelowBand{1000, 6800};  // bare background under the course band
// A point in the free part of each checkpoint zone, in course order.
inline constexpr Point kZones[12] = {{300, 5100},  {800, 3850},  {300, 1300},  {850, 800},
                                     {1300, 1400}, {1800, 2700}, {1800, 5500}, {2500, 3500},
                                     {2500, 1300}, {5600, 5750}, {7500, 5500}, {9000, 5300}};

// Each of those places with the control of the legend it lies on at load.
struct Place {
  Point at;
  std::string_view control;
};
inline constexpr Place kPlaces[] = {
    {kSMark, legend::kSMark},           {kFirstPMark, legend::kFirstPMark},   {kSecondPMark, legend::kSecondPMark},
    {kBlackBlock, legend::kBlackBlock}, {kEMark, legend::kEMark},             {kUpperArea, legend::kUpperArea},
    {kLeftBarZone, legend::kLeftBarZone}, {kRightBarZone, legend::kRightBarZone},
    {kZones[0], legend::kCheckpoints[0]}, {kZones[1], legend::kCheckpoints[1]}, {kZones[2], legend::kCheckpoints[2]},
    {kZones[3], legend::kCheckpoints[3]}, {kZones[4], legend::kCheckpoints[4]}, {kZones[5], legend::kCheckpoints[5]},
    {kZones[6], legend::kCheckpoints[6]}, {kZones[7], legend::kCheckpoints[7]}, {kZones[8], legend::kCheckpoints[8]},
    {kZones[9], legend::kCheckpoints[9]}, {kZones[10], legend::kCheckpoints[10]},
    {kZones[11], legend::kCheckpoints[11]},
};

class CourseTest : public ::testing::Test, public ProgramHarness {
 protected:
  CourseTest() { enterCourse(); }

  // A fresh course, handed over from the screen on view.
  void enterCourse() { switchTo(kCourseScreen); }

  // The course on view.
  rt::Form& course() const { return *form(); }
  bool onCourse() const { return screen() == kCourseScreen; }
  std::string hitName(Point p) const {
    const rt::Control* c = course().hitTest(p.x, p.y);
    return c ? c->displayName() : std::string("(background)");
  }

  void startRun() { move(kSMark); }
  void park() { move(kBelowBand); }
  // Zones 1 to n in order (jumps between them touch nothing).
  void passZones(int n) {
    for (int i = 0; i < n; ++i) move(kZones[i]);
  }
  // The three P marks in turn: the gates start and stop, the crosses start.
  void passThirdPMark() {
    move(kFirstPMark);
    move(kSecondPMark);
    move(kBlackBlock);
    park();
  }

  // Everything the course holds: every control's properties and the form's variables.
  std::vector<std::string> snapshot() const {
    std::vector<std::string> out;
    for (const auto& c : course().controls()) {
      out.push_back(c->displayName() + " " + std::to_string(c->Left) + "," + std::to_string(c->Top) + " " +
                    std::to_string(c->Width) + "x" + std::to_string(c->Height) + " v" +
                    std::to_string(c->Visible.get()) + " c'" + c->Caption.get() + "' b" +
                    std::to_string(c->BackColor.get()) + " e" + std::to_string(c->Enabled.get()) + " i" +
                    std::to_string(c->Interval.get()));
    }
    for (const auto& v : course().variables()) out.push_back(v.name + "=" + std::to_string(v.read()));
    return out;
  }
};

}  // namespace sorori::test
