#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "course/course_legend.h"
#include "runtime/runtime.h"
#include "tools/planner/geometry.h"

namespace sorori::planner {

// One mouse report of a plan: where, and when (virtual ms since the program started).
struct Report {
  Pt at;
  std::int64_t t = 0;
  bool click = false;  // press and release at the same instant, right after the move
  std::string target;  // the control the report must land on; empty for a step on the way
  std::string note;    // what the report is for; written as a comment in the script
};

// A block that ends a run when the cursor touches it, as it stands at one moment.
struct Block {
  std::string name;  // "Command1(7)"
  rt::Rect rect;
  legend::Role role = legend::Role::Wall;
};

// The blocks of the form that end a run when touched, as they stand now.
std::vector<Block> deadlyBlocks(const rt::Form& form);

// The whole program headless on a virtual clock, started on the title screen and driven
// by reports, the way the scenario driver runs a script.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  rt::Runtime& runtime() { return program_.runtime(); }
  const rt::Runtime& runtime() const { return program_.runtime(); }
  // The program's run record: the seconds on the clock of the current or last run.
  std::int32_t elapsedSeconds() const { return program_.module1().ElapsedSeconds; }
  // The screen on view, or null once the program has ended.
  const rt::Form* screen() const;
  std::string screenName() const;
  std::int64_t now() const { return runtime().now(); }
  Pt cursor() const { return {runtime().cursorX(), runtime().cursorY()}; }

  void advanceTo(std::int64_t t);
  // Time runs on to the report's instant, then the cursor moves there (and clicks).
  void apply(const Report& r);
  // The cursor leaves the window: no report, so blocks can slide where it was.
  void leaveWindow();

  // A fresh program that has played `reports`.
  static std::unique_ptr<Session> replay(const std::vector<Report>& reports);

 private:
  HeadlessProgram program_;
};

// The click on "ＳＴＡＲＴ" of the title screen at instant t: the middle of its label, on a
// whole pixel.
Report startClick(const rt::Form& title, std::int64_t t);

}  // namespace sorori::planner
