/*
 * Checks the state of the game between two handlers and collects one line of text per broken rule,
 * changing nothing in the game. The general rules come first: the elapsed time, the number of
 * loaded screens, the screen on view and the window size. Later checks need exactly one loaded
 * form, so an ended program or a wrong count returns early with what was found so far. The
 * course's own rules run last, and only when that screen is the loaded one.
 */
#include "tools/storm/invariants.h"

#include <array>
#include <string_view>

#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori::storm {

namespace {

using Broken = std::vector<std::string>;

// An index of -1 asks for a control by name alone; the bars share one name and are told apart by
// index.
const rt::Control* find(const rt::Form& form, std::string_view name, int index = -1) {
  return form.findControl(name, index);
}

std::string str(int v) { return std::to_string(v); }

void checkCourse(const rt::Form& course, Broken& out) {
  // A control the course must have; a missing one is itself a broken rule.
  auto need = [&](std::string_view name, int index = -1) -> const rt::Control* {
    const rt::Control* c = find(course, name, index);
    // Reports the missing control and returns null, so each caller tests the pointer, skips what
    // depends on it and lets the remaining checks go on.
    if (!c) out.push_back("course: no control " + std::string(name) + (index >= 0 ? "(" + str(index) + ")" : ""));
    return c;
  };

  // The checkpoint flags.
  std::array<int, 15> pass{};
  // Slot 0 stays unused so that the index equals the flag's number.
  for (int n = 1; n <= 14; ++n) {
    const std::string name = "Pass" + str(n);
    pass[n] = course.variable(name);
    if (pass[n] != 0 && pass[n] != 1) out.push_back("course: " + name + " is " + str(pass[n]) + ", not 0 or 1");
  }
  // Comparing neighbours is enough to find a gap: with flags 1, 1, 0, 1 only Pass4 is reported,
  // because Pass3 before it is not set.
  for (int n = 2; n <= 12; ++n) {
    if (pass[n] == 1 && pass[n - 1] != 1) {
      out.push_back("course: Pass" + str(n) + " is set but Pass" + str(n - 1) + " is not: not a prefix of the chain");
    }
  }
  if (pass[13] != pass[14]) out.push_back("course: Pass13 is " + str(pass[13]) + " but Pass14 is " + str(pass[14]));

  // The bars.
  const rt::Control* bar0 = need(legend::kBars, 0);
  if (bar0) {
    const int left = bar0->Left;
    if (left < 2888 || left > 3182) out.push_back("course: the bars' Left " + str(left) + " is outside 2888..3182");
    // Compared with 0 and not with 1, since the remainder is negative left of 3000: 2889 gives
    // -111 % 2 = -1. Both ends of the range, 2888 and 3182, are even steps.
    if ((left - 3000) % 2 != 0) out.push_back("course: the bars' Left " + str(left) + " is not an even step from 3000");
    for (int i = 1; i <= 2; ++i) {
      const rt::Control* bar = need(legend::kBars, i);
      if (bar && bar->Left != left) {
        out.push_back("course: bar " + str(i) + " at Left " + str(bar->Left) + ", bar 0 at " + str(left));
      }
    }
  }

  // The gates.
  bool gateMoving = false;
  for (const legend::Gate& g : legend::kGates) {
    const rt::Control* right = need(g.rightward);
    const rt::Control* left = need(g.leftward);
    if (!right || !left) continue;
    // Gathered over the gates and used only after the crosses are checked, where a moving gate is
    // a fault once Pass14 is set.
    gateMoving = gateMoving || right->Enabled || left->Enabled;
    if (right->Enabled && left->Enabled) {
      out.push_back("course: both timers of gate " + std::string(g.block) + " are enabled");
    }
  }

  // The crosses: four chains of four timers.
  const bool crossesStarted = pass[14] == 1;
  // Two crosses with two chains each make the four chains; each is counted by itself, so a surplus
  // in one cannot hide a lack in another.
  for (const legend::Cross* cross : {&legend::kBlueCross, &legend::kRedCross}) {
    for (const auto* chain : {&cross->centreTimers, &cross->armTimers}) {
      int enabled = 0;
      for (std::string_view t : *chain) {
        // A missing timer is reported by need and counts as not enabled, so it can also bring a
        // wrong count for its chain.
        if (const rt::Control* c = need(t); c && c->Enabled) ++enabled;
      }
      const int want = crossesStarted ? 1 : 0;
      if (enabled != want) {
        out.push_back("course: " + str(enabled) + " timers of the chain from " + std::string((*chain)[0]) +
                      " enabled, want " + str(want) + (crossesStarted ? " (the crosses run)" : " (the crosses stand)"));
      }
    }
  }
  if (crossesStarted && gateMoving) out.push_back("course: a gate moves after the third P mark was passed");

  const rt::Control* blue = need(legend::kBlueCross.centre);
  const rt::Control* red = need(legend::kRedCross.centre);
  if (blue && red) {
    // The centres mirror each other about a fixed point: with blue at Left 5000, red must be at
    // 6880. The Top values pair up the same way, 1000 with 2600.
    if (blue->Left + red->Left != 11880) {
      out.push_back("course: the centres' Left sum to " + str(blue->Left + red->Left) + ", not 11880");
    }
    if (blue->Top + red->Top != 3600) {
      out.push_back("course: the centres' Top sum to " + str(blue->Top + red->Top) + ", not 3600");
    }
  }

  // The run is on exactly once the S mark has gone.
  const rt::Control* clock = need(legend::kClock);
  const rt::Control* sMark = need(legend::kSMark);
  // The two must differ: stopped with the mark shown, or running with it gone. Equal values are
  // the fault, whichever way round.
  if (clock && sMark && clock->Enabled == sMark->Visible) {
    out.push_back(std::string("course: the clock is ") + (clock->Enabled ? "running" : "stopped") +
                  " while the S mark is " + (sMark->Visible ? "shown" : "gone"));
  }
}

}  // namespace

std::vector<std::string> brokenInvariants(const rt::Runtime& runtime, const Module1Data& module1,
                                          std::optional<Size> howToSize) {
  Broken out;
  if (module1.ElapsedSeconds < 0) out.push_back("ElapsedSeconds is negative: " + str(module1.ElapsedSeconds));

  const std::vector<rt::Form*>& loaded = runtime.loadedForms();
  // Returns here because an ended program has no form for the checks below to read.
  if (runtime.ended()) {
    if (!loaded.empty()) out.push_back("the program has ended with " + str(int(loaded.size())) + " screens loaded");
    return out;
  }
  // This return also guards the front() below, which needs a list that is not empty.
  if (loaded.size() != 1) {
    std::string names;
    for (const rt::Form* f : loaded) names += (names.empty() ? "" : ", ") + f->name();
    out.push_back(str(int(loaded.size())) + " screens loaded between handlers, not one: " + names);
    return out;
  }
  const rt::Form& form = *loaded.front();
  if (runtime.currentForm() != &form || !form.visible()) {
    out.push_back("the loaded screen " + form.name() + " is not the one on view");
  }

  const Size size{form.Width, form.Height};
  if (form.name() == kHowToScreen) {
    // Until the user has resized the pages, the caller passes no size and the design size is
    // expected.
    const Size want = howToSize.value_or(Size{kOuterWidth, kOuterHeight});
    if (size != want) {
      out.push_back("how-to: the window is " + str(size.width) + " x " + str(size.height) + ", the user gave " +
                    str(want.width) + " x " + str(want.height));
    }
  } else if (size != Size{kOuterWidth, kOuterHeight}) {
    out.push_back(form.name() + ": the size rule failed: the window is " + str(size.width) + " x " +
                  str(size.height));
  }

  // The course's flags and controls are looked up by name, so on another screen their absence
  // would be reported as broken rules.
  if (form.name() == kCourseScreen) checkCourse(form, out);
  return out;
}

}  // namespace sorori::storm
