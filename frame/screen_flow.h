#pragma once

#include <string_view>

#include "frame/palette.h"
#include "runtime/colour.h"
#include "runtime/form.h"
#include "runtime/design.h"

namespace sorori {

// Runtime names of the five screens.
inline constexpr std::string_view kTitleScreen = "タイトル";
inline constexpr std::string_view kHowToScreen = "操作説明";
inline constexpr std::string_view kCourseScreen = "ソロリメイズ";
inline constexpr std::string_view kGameOverScreen = "ゲームオーバー";
inline constexpr std::string_view kClearScreen = "ゲームクリア";

// The window frame all five screens share.
inline constexpr std::string_view kWindowCaption = "ソロリメイズ";
inline constexpr rt::Colour kBackground = kLightGreen;
inline constexpr int kOuterWidth = 9975;               // twips, frame included
inline constexpr int kOuterHeight = 7665;
inline constexpr int kClientWidth = kOuterWidth - rt::kFrameWidth;    // 9855
inline constexpr int kClientHeight = kOuterHeight - rt::kFrameHeight;  // 7155
inline constexpr std::string_view kGothic = "ＭＳ Ｐゴシック";
// The default font of every screen: what the one-letter block captions use.
inline constexpr rt::Font kDefaultFont{kGothic, 9, 400, 128};
// The large lettering of the title, game-over and clear screens.
inline constexpr rt::Font kHeadingFont{kGothic, 48, 400, 128};

// A screen's design data with the common frame around its controls. The four screens
// with the size rule keep a fixed window; the how-to pages may be resized.
constexpr rt::FormDesign screenDesign(std::string_view name, std::span<const rt::ControlDesign> controls) {
  return {name,         kWindowCaption, kBackground, kOuterWidth, kOuterHeight, kDefaultFont, controls,
          name == kHowToScreen ? rt::FormBorder::Sizable : rt::FormBorder::Fixed};
}

// The one way a screen hands over to the next: load the next screen, show it, then
// unload the current one. The caller does nothing further with `current`.
void SwitchScreen(rt::Form& current, std::string_view next);

// The size rule of four screens' Form_Resize: the window keeps its design outer size.
void applySizeRule(rt::Form& form);

}  // namespace sorori
