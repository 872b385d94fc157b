#pragma once

#include <cstdint>
#include <memory>

#include "frame/module1.h"
#include "runtime/runtime.h"

namespace sorori {

// The course writes the run's seconds into the program's `module1`.
std::unique_ptr<rt::Form> makeCourseForm(rt::Runtime& runtime, Module1Data& module1);

// The course screen: the maze, its run and clock, the checkpoint chain, the trigger
// marks and every block motion. All state lives in the controls and in the counters and
// flags below; the motions are chains of timers whose enabled member is the phase.
class CourseForm : public rt::Form {
 public:
  CourseForm(rt::Runtime& runtime, Module1Data& module1);

 private:
  // --- Run, clock and miss rule
  void Form_Load();
  void Form_Resize();
  void Form_Click();
  void ShowGameOver();
  void Command8_MouseMove();
  void Timer1_Timer();
  // Contact with a deadly block.
  void MissIfRunOn();
  void Command1_MouseMove(int Index);
  void Command2_MouseMove(int Index);
  void Command4_MouseMove();
  void Command5_MouseMove();
  void Command9_MouseMove();
  void Command10_MouseMove();
  void Command11_MouseMove();
  void Command12_MouseMove();
  void Command13_MouseMove();
  void Command14_MouseMove();
  void Command15_MouseMove();
  void Command16_MouseMove();
  void Command17_MouseMove();
  void Command18_MouseMove();
  void Command19_MouseMove();
  void Command21_MouseMove();

  // --- Checkpoint chain and goal, in course order
  void Label4_MouseMove();
  void Label5_MouseMove();
  void Label6_MouseMove();
  void Label2_MouseMove();
  void Label9_MouseMove();
  void Label10_MouseMove();
  void Label11_MouseMove();
  void Label12_MouseMove();
  void Label13_MouseMove();
  void Label14_MouseMove();
  void Label15_MouseMove();
  void Label16_MouseMove();
  void Command20_Click();

  // --- Trigger marks and zones
  void Command3_MouseMove();
  void Command6_MouseMove();
  void Command7_MouseMove();
  void Label1_MouseMove();
  void Label3_MouseMove();
  void Label17_MouseMove();

  // --- Gates and sweeper
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer4_Timer();
  void Timer5_Timer();
  void Timer6_Timer();
  void Timer7_Timer();
  void Timer24_Timer();

  // --- Crosses: centre chains
  void Timer12_Timer();
  void Timer13_Timer();
  void Timer14_Timer();
  void Timer15_Timer();
  void Timer16_Timer();
  void Timer17_Timer();
  void Timer18_Timer();
  void Timer19_Timer();
  // --- Crosses: arm chains
  void Timer8_Timer();
  void Timer9_Timer();
  void Timer10_Timer();
  void Timer11_Timer();
  void Timer20_Timer();
  void Timer21_Timer();
  void Timer22_Timer();
  void Timer23_Timer();

  // The four arms of a cross as they stand in one arm phase.
  struct Arms {
    rt::Control& left;
    rt::Control& below;
    rt::Control& right;
    rt::Control& above;
  };
  // The four centre timers of a cross, in the order an arm tick tests them.
  struct CentreChain {
    rt::Control& down;
    rt::Control& rightward;
    rt::Control& up;
    rt::Control& leftward;
  };
  static void moveArms(const CentreChain& centre, const Arms& arms);
  // Counts one tick of a chain; at the end of the phase the timer hands over to the next.
  static void countTick(std::int32_t& counter, std::int32_t length, rt::Control& self, rt::Control& next);

  // Controls.
  rt::ControlArray Command1;  // walls
  rt::ControlArray Command2;  // bars
  rt::Control& Command3;
  rt::Control& Command4;
  rt::Control& Command5;
  rt::Control& Command6;
  rt::Control& Command7;
  rt::Control& Command8;
  rt::Control& Command9;
  rt::Control& Command10;
  rt::Control& Command11;
  rt::Control& Command12;
  rt::Control& Command13;
  rt::Control& Command14;
  rt::Control& Command15;
  rt::Control& Command16;
  rt::Control& Command17;
  rt::Control& Command18;
  rt::Control& Command19;
  rt::Control& Command20;
  rt::Control& Command21;
  rt::Control& Label1;
  rt::Control& Label2;
  rt::Control& Label3;
  rt::Control& Label4;
  rt::Control& Label5;
  rt::Control& Label6;
  rt::Control& Label7;
  rt::Control& Label8;
  rt::Control& Label9;
  rt::Control& Label10;
  rt::Control& Label11;
  rt::Control& Label12;
  rt::Control& Label13;
  rt::Control& Label14;
  rt::Control& Label15;
  rt::Control& Label16;
  rt::Control& Label17;
  rt::Control& Timer1;
  rt::Control& Timer2;
  rt::Control& Timer3;
  rt::Control& Timer4;
  rt::Control& Timer5;
  rt::Control& Timer6;
  rt::Control& Timer7;
  rt::Control& Timer8;
  rt::Control& Timer9;
  rt::Control& Timer10;
  rt::Control& Timer11;
  rt::Control& Timer12;
  rt::Control& Timer13;
  rt::Control& Timer14;
  rt::Control& Timer15;
  rt::Control& Timer16;
  rt::Control& Timer17;
  rt::Control& Timer18;
  rt::Control& Timer19;
  rt::Control& Timer20;
  rt::Control& Timer21;
  rt::Control& Timer22;
  rt::Control& Timer23;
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
