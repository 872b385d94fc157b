#pragma once

#include <span>
#include <string_view>

#include "colour.h"

namespace rt {

enum class ControlKind { Block, Label, Image, Timer };
enum class Alignment { Left, Right, Center };
enum class BorderStyle { None, FixedSingle };  // FixedSingle: a sunken single border

// A font as a design names it. Size 0 means "the form's default font".
struct Font {
  std::string_view face;
  double points = 0;
  int weight = 400;   // 400 regular, 700 bold
  int charset = 128;  // 128: Japanese (Shift-JIS)
};

// Design data of one control: one row of a design table. Unused fields keep their
// defaults (a block ignores `alignment`, a timer everything but `interval`/`enabled`).
struct ControlDesign {
  ControlKind kind = ControlKind::Block;
  std::string_view name;
  int index = -1;  // element of a control array, or -1
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Colour backColor = 0;
  std::string_view caption;
  bool visible = true;
  Colour foreColor = 0;
  Font font{};
  Alignment alignment = Alignment::Left;
  BorderStyle border = BorderStyle::None;
  bool transparent = false;    // a label that draws only its text
  std::string_view picture;    // image resource name
  int interval = 0;            // timer, milliseconds
  bool enabled = false;        // timer
};

// How a form's window lets the user size it. A Sizable window takes what the user gives
// it; a Fixed one tells the window system its size is its design size, so no resize
// handle, maximise or fullscreen is offered.
enum class FormBorder { Sizable, Fixed };

// Design data of one form.
struct FormDesign {
  std::string_view name;       // runtime name, e.g. "タイトル"
  std::string_view caption;    // window caption
  Colour backColor = 0;
  int width = 0;               // outer size in twips, frame included
  int height = 0;
  Font font{};             // the form's default font (block captions)
  std::span<const ControlDesign> controls;  // design order
  FormBorder border = FormBorder::Sizable;
};

// The window frame adds this much to the client area (outer = client + frame).
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 510;

}  // namespace rt
