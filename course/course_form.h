#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "course/course_legend.h"
#include "frame/module1.h"
#include "runtime/runtime.h"

namespace sorori {

// The course writes the run's seconds into the program's `module1`.
std::unique_ptr<rt::Form> makeCourseForm(rt::Runtime& runtime, Module1Data& module1);

// The course screen: the maze, its run and clock, the checkpoint chain, the trigger
// marks and every block motion. All state lives in the controls and in the counters and
// flags below; the motions are chains of timers whose enabled member is the phase.
// Controls that share one behaviour (the deadly blocks, the checkpoint zones, the gates,
// the crosses) share one handler, bound to each of them from a table, the way a control
// array shares its handler.
class CourseForm : public rt::Form {
 public:
  CourseForm(rt::Runtime& runtime, Module1Data& module1);

 private:
  // One checkpoint of the chain: the unseen zone, the flag it sets, the flag it needs
  // (none for the first).
  struct Checkpoint {
    std::string_view zone;
    std::int16_t CourseForm::*sets;
    std::int16_t CourseForm::*needs;
  };
  static const std::array<Checkpoint, 12> kCheckpointChain;

  // A gate with its two timers and its step per tick.
  struct Gate {
    rt::Control& block;
    rt::Control& rightward;
    rt::Control& leftward;
    int step;
  };

  // A cross as its timers see it: the centre, the four arms in the order they stand left
  // of, below, right of and above the centre as the first arm phase begins, the four
  // centre timers (down, right, up, left), and the tick counters of both chains.
  struct Cross {
    rt::Control& centre;
    std::array<rt::Control*, 4> arms;
    std::array<rt::Control*, 4> centreTimers;
    std::array<rt::Control*, 4> armTimers;
    std::int32_t CourseForm::*centreTicks;
    std::int32_t CourseForm::*armTicks;
  };

  // The flags by their variable names, Pass1 to Pass14.
  static const std::array<std::pair<std::string_view, std::int16_t CourseForm::*>, 14> kFlags;

  // Each part of the course binds its handlers to its controls.
  void bindRun();
  void bindCheckpoints();
  void bindTriggers();
  void bindGates();
  void bindCrosses();
  Cross crossOf(const legend::Cross& names, std::int32_t CourseForm::*centreTicks,
                std::int32_t CourseForm::*armTicks) const;

  // --- Run, clock and miss rule
  void Form_Load();
  void Form_Resize();
  void Form_Click();
  void ShowGameOver();
  void Command8_MouseMove();
  void Timer1_Timer();
  // Every deadly block: walls, bars, gates, both crosses and the sweeper.
  void DeadlyBlock_MouseMove();

  // --- Checkpoint chain and goal
  void Checkpoint_MouseMove(const Checkpoint& checkpoint);
  void Command20_Click();

  // --- Trigger marks and zones
  void Command3_MouseMove();
  void Command6_MouseMove();
  void Command7_MouseMove();
  void Label1_MouseMove();
  void Label3_MouseMove();
  void Label17_MouseMove();

  // --- Gates and sweeper
  void GateRightward_Timer(const Gate& gate);
  void GateLeftward_Timer(const Gate& gate);
  void Timer24_Timer();

  // --- Crosses: centre phase `phase` (0 down, 1 right, 2 up, 3 left) and arm phase `phase`
  // (quarter turn 0 to 3).
  void CrossCentre_Timer(const Cross& cross, int phase);
  void CrossArms_Timer(const Cross& cross, int phase);
  // Counts one tick of a chain; at the end of the phase the timer hands over to the next.
  static void countTick(std::int32_t& counter, std::int32_t length, rt::Control& self, rt::Control& next);

  // Controls the handlers above name.
  rt::ControlArray Command2;  // bars
  rt::Control& Command3;
  rt::Control& Command6;
  rt::Control& Command7;
  rt::Control& Command8;
  rt::Control& Command21;
  rt::Control& Label8;
  rt::Control& Timer1;
  rt::Control& Timer2;
  rt::Control& Timer3;
  rt::Control& Timer4;
  rt::Control& Timer5;
  rt::Control& Timer6;
  rt::Control& Timer7;
  rt::Control& Timer8;
  rt::Control& Timer12;
  rt::Control& Timer18;
  rt::Control& Timer20;
  rt::Control& Timer24;

  // The program's shared data: the clock writes the run's seconds here.
  Module1Data& Module1;

  // Form-level variables, in declaration order.
  std::int32_t Counter1 = 0;  // ticks in the current phase of the blue arms
  std::int32_t Counter2 = 0;  // ... of the blue centre
  std::int32_t Counter3 = 0;  // ... of the red arms
  std::int32_t Counter4 = 0;  // ... of the red centre
  std::int16_t Pass1 = 0;     // checkpoints 1 to 12 passed in order
  std::int16_t Pass2 = 0;
  std::int16_t Pass3 = 0;
  std::int16_t Pass4 = 0;
  std::int16_t Pass5 = 0;
  std::int16_t Pass6 = 0;
  std::int16_t Pass7 = 0;
  std::int16_t Pass8 = 0;
  std::int16_t Pass9 = 0;
  std::int16_t Pass10 = 0;
  std::int16_t Pass11 = 0;
  std::int16_t Pass12 = 0;
  std::int16_t Pass13 = 0;  // the third P mark has been passed (the goal needs it)
  std::int16_t Pass14 = 0;  // likewise (the upper-area zone reads it)
};

}  // namespace sorori
