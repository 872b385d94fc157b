#include "screens/how_to_form.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/screen_flow.h"

namespace sorori {

namespace {

using rt::ControlKind;
using rt::ControlDesign;

constexpr rt::Font kHowToFont{kGothic, 20.25, 400, 128};

constexpr ControlDesign picture(std::string_view name, std::string_view resource, bool visible) {
  return {.kind = ControlKind::Image, .name = name, .left = 0, .top = 0, .width = 9855, .height = 7155,
          .visible = visible, .picture = resource};
}

// Design order: both labels lie over the pictures. The caption box reaches 180 twips
// below the client area.
constexpr std::array<ControlDesign, 10> kDesign{{
    {.kind = ControlKind::Label, .name = "Label2", .left = 8040, .top = 6480, .width = 1575, .height = 495,
     .backColor = kBackground, .caption = "次へ", .font = kHowToFont, .alignment = rt::Alignment::Center},
    {.kind = ControlKind::Label, .name = "Label1", .left = 0, .top = 6240, .width = 4335, .height = 1095,
     .backColor = kBackground, .caption = "", .font = kHowToFont, .alignment = rt::Alignment::Center},
    picture("Image1", ":/assets/howto1.png", true),
    picture("Image8", ":/assets/howto8.png", false),
    picture("Image7", ":/assets/howto7.png", false),
    picture("Image6", ":/assets/howto6.png", false),
    picture("Image5", ":/assets/howto5.png", false),
    picture("Image4", ":/assets/howto4.png", false),
    picture("Image3", ":/assets/howto3.png", false),
    picture("Image2", ":/assets/howto2.png", false),
}};

constexpr std::int16_t kLastPage = 8;

// The caption of each page, two lines joined by a bare CR. Page 2's second line really
// ends in "右に".
constexpr std::array<std::string_view, kLastPage> kPageCaptions{
    "Sブロックを通ると\rスタートです",
    "この道の右半分を通ると\rブロックが右に",
    "この道の左半分を通ると\rブロックが左に動きます",
    "Ｐマークを通ると\r３色のブロックが動きます",
    "途中のＰマークを通ると\r黒ブロックがＰになります",
    "このＰマークを通ると\r２色のブロックが動きます",
    "Ｅマークをクリックすると\rゲームクリアです",
    "Ｅマーク以外は\rクリックしないでね",
};

std::string pageCaption(int page) { return std::string(kPageCaptions.at(static_cast<std::size_t>(page - 1))); }

// The instructions: eight pictures of the course, paged forward by "次へ"; on the last
// page it reads "スタート" and opens the course. The window keeps whatever size the user
// gives it.
class HowToForm : public rt::Form {
 public:
  explicit HowToForm(rt::Runtime& runtime)
      : Form(runtime, screenDesign(kHowToScreen, kDesign)), Label2(control("Label2")), Label1(control("Label1")) {
    declare("Page", Page);
    onLoad([this] { Form_Load(); });
    Label2.onClick([this] { Label2_Click(); });
  }

 private:
  rt::Control& Image(int page) const { return control("Image" + std::to_string(page)); }

  void Form_Load() {
    Label1.Caption = pageCaption(1);
    Page = 1;
  }

  // One step per click: the page number is read once, before anything changes.
  void Label2_Click() {
    const int p = Page;
    if (p == kLastPage) {
      SwitchScreen(*this, kCourseScreen);
      return;
    }
    Image(p).Visible = false;
    Image(p + 1).Visible = true;
    Label1.Caption = pageCaption(p + 1);
    if (p == kLastPage - 1) {
      Label2.Caption = "スタート";
    }
    Page = static_cast<std::int16_t>(p + 1);
  }

  rt::Control& Label2;
  rt::Control& Label1;
  std::int16_t Page = 0;
};

}  // namespace

std::unique_ptr<rt::Form> makeHowToForm(rt::Runtime& runtime) { return std::make_unique<HowToForm>(runtime); }

}  // namespace sorori
