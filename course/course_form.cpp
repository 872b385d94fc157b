#include "course/course_form.h"

#include "frame/screen_flow.h"
#include "course/course_design.h"

namespace sorori {

CourseForm::CourseForm(rt::Runtime& runtime, Module1Data& module1)
    : Form(runtime, screenDesign(kCourseScreen, courseDesign())),
      Command1(controlArray("Command1")),
      Command2(controlArray("Command2")),
      Command3(control("Command3")),
      Command4(control("Command4")),
      Command5(control("Command5")),
      Command6(control("Command6")),
      Command7(control("Command7")),
      Command8(control("Command8")),
      Command9(control("Command9")),
      Command10(control("Command10")),
      Command11(control("Command11")),
      Command12(control("Command12")),
      Command13(control("Command13")),
      Command14(control("Command14")),
      Command15(control("Command15")),
      Command16(control("Command16")),
      Command17(control("Command17")),
      Command18(control("Command18")),
      Command19(control("Command19")),
      Command20(control("Command20")),
      Command21(control("Command21")),
      Label1(control("Label1")),
      Label2(control("Label2")),
      Label3(control("Label3")),
      Label4(control("Label4")),
      Label5(control("Label5")),
      Label6(control("Label6")),
      Label7(control("Label7")),
      Label8(control("Label8")),
      Label9(control("Label9")),
      Label10(control("Label10")),
      Label11(control("Label11")),
      Label12(control("Label12")),
      Label13(control("Label13")),
      Label14(control("Label14")),
      Label15(control("Label15")),
      Label16(control("Label16")),
      Label17(control("Label17")),
      Timer1(control("Timer1")),
      Timer2(control("Timer2")),
      Timer3(control("Timer3")),
      Timer4(control("Timer4")),
      Timer5(control("Timer5")),
      Timer6(control("Timer6")),
      Timer7(control("Timer7")),
      Timer8(control("Timer8")),
      Timer9(control("Timer9")),
      Timer10(control("Timer10")),
      Timer11(control("Timer11")),
      Timer12(control("Timer12")),
      Timer13(control("Timer13")),
      Timer14(control("Timer14")),
      Timer15(control("Timer15")),
      Timer16(control("Timer16")),
      Timer17(control("Timer17")),
      Timer18(control("Timer18")),
      Timer19(control("Timer19")),
      Timer20(control("Timer20")),
      Timer21(control("Timer21")),
      Timer22(control("Timer22")),
      Timer23(control("Timer23")),
      Timer24(control("Timer24")),
      Module1(module1) {
  declare("Counter1", Counter1);
  declare("Counter2", Counter2);
  declare("Counter3", Counter3);
  declare("Counter4", Counter4);
  declare("Pass1", Pass1);
  declare("Pass2", Pass2);
  declare("Pass3", Pass3);
  declare("Pass4", Pass4);
  declare("Pass5", Pass5);
  declare("Pass6", Pass6);
  declare("Pass7", Pass7);
  declare("Pass8", Pass8);
  declare("Pass9", Pass9);
  declare("Pass10", Pass10);
  declare("Pass11", Pass11);
  declare("Pass12", Pass12);
  declare("Pass13", Pass13);
  declare("Pass14", Pass14);

  // Run, clock and miss rule.
  onLoad([this] { Form_Load(); });
  onResize([this] { Form_Resize(); });
  onClick([this] { Form_Click(); });
  Command8.onMouseMove([this] { Command8_MouseMove(); });
  Timer1.onTimer([this] { Timer1_Timer(); });
  Command1.onMouseMove([this](int Index) { Command1_MouseMove(Index); });
  Command2.onMouseMove([this](int Index) { Command2_MouseMove(Index); });
  Command4.onMouseMove([this] { Command4_MouseMove(); });
  Command5.onMouseMove([this] { Command5_MouseMove(); });
  Command9.onMouseMove([this] { Command9_MouseMove(); });
  Command10.onMouseMove([this] { Command10_MouseMove(); });
  Command11.onMouseMove([this] { Command11_MouseMove(); });
  Command12.onMouseMove([this] { Command12_MouseMove(); });
  Command13.onMouseMove([this] { Command13_MouseMove(); });
  Command14.onMouseMove([this] { Command14_MouseMove(); });
  Command15.onMouseMove([this] { Command15_MouseMove(); });
  Command16.onMouseMove([this] { Command16_MouseMove(); });
  Command17.onMouseMove([this] { Command17_MouseMove(); });
  Command18.onMouseMove([this] { Command18_MouseMove(); });
  Command19.onMouseMove([this] { Command19_MouseMove(); });
  Command21.onMouseMove([this] { Command21_MouseMove(); });

  // Checkpoint chain and goal.
  Label4.onMouseMove([this] { Label4_MouseMove(); });
  Label5.onMouseMove([this] { Label5_MouseMove(); });
  Label6.onMouseMove([this] { Label6_MouseMove(); });
  Label2.onMouseMove([this] { Label2_MouseMove(); });
  Label9.onMouseMove([this] { Label9_MouseMove(); });
  Label10.onMouseMove([this] { Label10_MouseMove(); });
  Label11.onMouseMove([this] { Label11_MouseMove(); });
  Label12.onMouseMove([this] { Label12_MouseMove(); });
  Label13.onMouseMove([this] { Label13_MouseMove(); });
  Label14.onMouseMove([this] { Label14_MouseMove(); });
  Label15.onMouseMove([this] { Label15_MouseMove(); });
  Label16.onMouseMove([this] { Label16_MouseMove(); });
  Command20.onClick([this] { Command20_Click(); });

  // Trigger marks and zones.
  Command3.onMouseMove([this] { Command3_MouseMove(); });
  Command6.onMouseMove([this] { Command6_MouseMove(); });
  Command7.onMouseMove([this] { Command7_MouseMove(); });
  Label1.onMouseMove([this] { Label1_MouseMove(); });
  Label3.onMouseMove([this] { Label3_MouseMove(); });
  Label17.onMouseMove([this] { Label17_MouseMove(); });

  // Gates and sweeper.
  Timer2.onTimer([this] { Timer2_Timer(); });
  Timer3.onTimer([this] { Timer3_Timer(); });
  Timer4.onTimer([this] { Timer4_Timer(); });
  Timer5.onTimer([this] { Timer5_Timer(); });
  Timer6.onTimer([this] { Timer6_Timer(); });
  Timer7.onTimer([this] { Timer7_Timer(); });
  Timer24.onTimer([this] { Timer24_Timer(); });

  // Crosses.
  Timer8.onTimer([this] { Timer8_Timer(); });
  Timer9.onTimer([this] { Timer9_Timer(); });
  Timer10.onTimer([this] { Timer10_Timer(); });
  Timer11.onTimer([this] { Timer11_Timer(); });
  Timer12.onTimer([this] { Timer12_Timer(); });
  Timer13.onTimer([this] { Timer13_Timer(); });
  Timer14.onTimer([this] { Timer14_Timer(); });
  Timer15.onTimer([this] { Timer15_Timer(); });
  Timer16.onTimer([this] { Timer16_Timer(); });
  Timer17.onTimer([this] { Timer17_Timer(); });
  Timer18.onTimer([this] { Timer18_Timer(); });
  Timer19.onTimer([this] { Timer19_Timer(); });
  Timer20.onTimer([this] { Timer20_Timer(); });
  Timer21.onTimer([this] { Timer21_Timer(); });
  Timer22.onTimer([this] { Timer22_Timer(); });
  Timer23.onTimer([this] { Timer23_Timer(); });
  // Command20's moves, Label7 and Label8, and clicks on every other control are taken
  // by those controls and do nothing.
}

std::unique_ptr<rt::Form> makeCourseForm(rt::Runtime& runtime, Module1Data& module1) {
  return std::make_unique<CourseForm>(runtime, module1);
}

}  // namespace sorori
