#include "screens/clear_form.h"

#include <array>
#include <string>

#include "frame/screen_flow.h"

namespace sorori {

namespace {

using rt::ControlKind;
using rt::ControlDesign;

// Design order. The heading starts with all but its lowest 135 twips above the top edge;
// "CLEAR TIME" and the seconds share one row and start hidden.
constexpr std::array<ControlDesign, 7> kDesign{{
    {.kind = ControlKind::Label, .name = "Label2", .left = 7020, .top = 3240, .width = 1815, .height = 975,
     .backColor = kBackground, .caption = "", .visible = false, .font = kHeadingFont,
     .alignment = rt::Alignment::Right},
    {.kind = ControlKind::Label, .name = "Label3", .left = 1020, .top = 3240, .width = 5295, .height = 975,
     .backColor = kBackground, .caption = "CLEAR TIME", .visible = false, .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label1", .left = 420, .top = -840, .width = 9015, .height = 975,
     .backColor = kBackground, .caption = "CONGRATULATIONS!!", .font = kHeadingFont},
    {.kind = ControlKind::Timer, .name = "Timer4", .interval = 5000, .enabled = true},
    {.kind = ControlKind::Timer, .name = "Timer3", .interval = 8000, .enabled = true},
    {.kind = ControlKind::Timer, .name = "Timer2", .interval = 3500, .enabled = true},
    {.kind = ControlKind::Timer, .name = "Timer1", .interval = 1, .enabled = true},
}};

// The screen after a won run: a fixed sequence of four independent timers counted from
// the load. It takes no input; the return to the title comes by itself.
class ClearForm : public rt::Form {
 public:
  ClearForm(rt::Runtime& runtime, const Module1Data& module1)
      : Form(runtime, screenDesign(kClearScreen, kDesign)),
        Label2(control("Label2")),
        Label3(control("Label3")),
        Label1(control("Label1")),
        Timer4(control("Timer4")),
        Timer3(control("Timer3")),
        Timer2(control("Timer2")),
        Timer1(control("Timer1")),
        Module1(module1) {
    Timer1.onTimer([this] { Timer1_Timer(); });
    Timer2.onTimer([this] { Timer2_Timer(); });
    Timer4.onTimer([this] { Timer4_Timer(); });
    Timer3.onTimer([this] { Timer3_Timer(); });
    onResize([this] { Form_Resize(); });
  }

 private:
  // -840 + 170 * 12 = 1200: the heading lands exactly on its resting place.
  void Timer1_Timer() {
    if (Label1.Top < 1200) {
      Label1.Top = Label1.Top + 12;
    }
  }

  void Timer2_Timer() { Label3.Visible = true; }

  // The course clock has stopped with its screen, so the seconds no longer change.
  void Timer4_Timer() {
    Label2.Visible = true;
    Label2.Caption = std::to_string(Module1.ElapsedSeconds);
  }

  void Timer3_Timer() { SwitchScreen(*this, kTitleScreen); }

  void Form_Resize() { applySizeRule(*this); }

  rt::Control& Label2;
  rt::Control& Label3;
  rt::Control& Label1;
  rt::Control& Timer4;
  rt::Control& Timer3;
  rt::Control& Timer2;
  rt::Control& Timer1;
  const Module1Data& Module1;
};

}  // namespace

std::unique_ptr<rt::Form> makeClearForm(rt::Runtime& runtime, const Module1Data& module1) {
  return std::make_unique<ClearForm>(runtime, module1);
}

}  // namespace sorori
