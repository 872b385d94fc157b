#include "screens/game_over_form.h"

#include <array>

#include "frame/screen_flow.h"

namespace sorori {

namespace {

using rt::ControlKind;
using rt::ControlDesign;

// Design order. Each arrow shares its row with its choice; the labels are painted in the
// form's own colour, so only their text is seen.
constexpr std::array<ControlDesign, 6> kDesign{{
    {.kind = ControlKind::Label, .name = "Label6", .left = 2760, .top = 5400, .width = 975, .height = 975,
     .backColor = kBackground, .caption = "→", .visible = false, .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label5", .left = 2760, .top = 3840, .width = 975, .height = 975,
     .backColor = kBackground, .caption = "→", .visible = false, .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label4", .left = 4200, .top = 5400, .width = 1335, .height = 975,
     .backColor = kBackground, .caption = "NO", .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label3", .left = 4080, .top = 3840, .width = 1695, .height = 975,
     .backColor = kBackground, .caption = "YES", .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label2", .left = 2280, .top = 2280, .width = 5295, .height = 975,
     .backColor = kBackground, .caption = "CONTINUE?", .font = kHeadingFont},
    {.kind = ControlKind::Label, .name = "Label1", .left = 2160, .top = 720, .width = 5535, .height = 975,
     .backColor = kBackground, .caption = "GAME OVER", .font = kHeadingFont},
}};

// The screen after a lost run: "YES" plays a fresh course, "NO" ends the program, and an
// arrow marks the choice under the cursor. The headings and a shown arrow take mouse
// reports without a handler, so moving onto them leaves the arrows as they are.
class GameOverForm : public rt::Form {
 public:
  explicit GameOverForm(rt::Runtime& runtime)
      : Form(runtime, screenDesign(kGameOverScreen, kDesign)),
        Label6(control("Label6")),
        Label5(control("Label5")),
        Label4(control("Label4")),
        Label3(control("Label3")),
        Label2(control("Label2")),
        Label1(control("Label1")) {
    onMouseMove([this] { Form_MouseMove(); });
    Label3.onMouseMove([this] { Label3_MouseMove(); });
    Label4.onMouseMove([this] { Label4_MouseMove(); });
    Label3.onClick([this] { Label3_Click(); });
    Label4.onClick([this] { Label4_Click(); });
    onResize([this] { Form_Resize(); });
  }

 private:
  void Form_MouseMove() {
    Label5.Visible = false;
    Label6.Visible = false;
  }

  void Label3_MouseMove() {
    Label5.Visible = true;
    Label6.Visible = false;
  }

  void Label4_MouseMove() {
    Label5.Visible = false;
    Label6.Visible = true;
  }

  void Label3_Click() { SwitchScreen(*this, kCourseScreen); }

  void Label4_Click() { runtime().End(); }

  void Form_Resize() { applySizeRule(*this); }

  rt::Control& Label6;
  rt::Control& Label5;
  rt::Control& Label4;
  rt::Control& Label3;
  rt::Control& Label2;
  rt::Control& Label1;
};

}  // namespace

std::unique_ptr<rt::Form> makeGameOverForm(rt::Runtime& runtime) { return std::make_unique<GameOverForm>(runtime); }

}  // namespace sorori
