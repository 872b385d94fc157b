#include "screens/title_form.h"

#include <array>

#include "frame/screen_flow.h"

namespace sorori {

namespace {

using rt::ControlKind;
using rt::ControlDesign;

// Design order. The title text starts all but its rightmost 135 twips beyond the left edge.
constexpr std::array<ControlDesign, 4> kDesign{{
    {.kind = ControlKind::Label, .name = "Label3", .left = 3000, .top = 4920, .width = 3855, .height = 975,
     .backColor = kBackground, .caption = "操作説明", .font = kHeadingFont, .transparent = true},
    {.kind = ControlKind::Label, .name = "Label2", .left = -5760, .top = 1440, .width = 5895, .height = 975,
     .backColor = kBackground, .caption = "ソロリメイズ", .font = kHeadingFont, .transparent = true},
    {.kind = ControlKind::Label, .name = "Label1", .left = 3240, .top = 3480, .width = 3375, .height = 975,
     .backColor = kBackground, .caption = "ＳＴＡＲＴ", .font = kHeadingFont, .transparent = true},
    {.kind = ControlKind::Timer, .name = "Timer1", .interval = 1, .enabled = true},
}};

// The start-up screen: the title text slides in, "ＳＴＡＲＴ" opens the course and
// "操作説明" the how-to pages.
class TitleForm : public rt::Form {
 public:
  explicit TitleForm(rt::Runtime& runtime)
      : Form(runtime, screenDesign(kTitleScreen, kDesign)),
        Label3(control("Label3")),
        Label2(control("Label2")),
        Label1(control("Label1")),
        Timer1(control("Timer1")) {
    Timer1.onTimer([this] { Timer1_Timer(); });
    Label1.onClick([this] { Label1_Click(); });
    Label3.onClick([this] { Label3_Click(); });
    onResize([this] { Form_Resize(); });
  }

 private:
  // Steps of 50 overshoot the bound: the text comes to rest at 1990 and the timer
  // keeps ticking without effect.
  void Timer1_Timer() {
    if (Label2.Left < 1980) {
      Label2.Left = Label2.Left + 50;
    }
  }

  void Label1_Click() { SwitchScreen(*this, kCourseScreen); }

  void Label3_Click() { SwitchScreen(*this, kHowToScreen); }

  void Form_Resize() { applySizeRule(*this); }

  rt::Control& Label3;
  rt::Control& Label2;
  rt::Control& Label1;
  rt::Control& Timer1;
};

}  // namespace

std::unique_ptr<rt::Form> makeTitleForm(rt::Runtime& runtime) { return std::make_unique<TitleForm>(runtime); }

}  // namespace sorori
