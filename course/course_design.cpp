/*
 * Builds the starting state of the course screen as one constexpr table and hands it out as a
 * read-only span. Small helpers make the rows: block fills the fields that visible controls share,
 * label and the TIME helpers return an altered copy of such a row, and timer starts from a blank
 * design. CourseForm's constructor passes the table to its base class and then finds the controls
 * by the legend's names. Row order matters as much as the numbers, because it sets stacking and
 * timer order.
 */
#include "course/course_design.h"

#include <array>

#include "frame/screen_flow.h"

namespace sorori {

namespace {

using rt::ControlKind;
using rt::ControlDesign;

// The sweeper's font (it never shows a caption, but the design names one).
constexpr rt::Font kGothic24{kGothic, 24, 400, 128};
// The TIME caption and the TIME box.
constexpr rt::Font kGothic18{kGothic, 18, 400, 128};

// A raised push button filled with its colour; a caption letter uses the form's font.
constexpr ControlDesign block(std::string_view name, int index, int left, int top, int width, int height,
                            rt::Colour colour, std::string_view caption) {
  // Fields not set below, such as font, alignment, border and interval, keep the defaults of
  // ControlDesign; the wrappers further down change some of them for single rows.
  ControlDesign s;
  s.kind = ControlKind::Block;
  // The name has to match the legend. CourseForm looks its controls up by the legend's names, and
  // isDeadly counts a visible block without a legend entry as deadly.
  s.name = name;
  // Controls outside an array pass -1; array elements pass their number, 0 to 49 for Command1 and
  // 0 to 2 for Command2.
  s.index = index;
  // Left and Top are only where a moving block starts. A cross centre counts steps and does not
  // look at its position: the blue one goes from Top 1200 by 120 steps of 10 to 2400, then from
  // Left 4560 by 276 steps of 10 to 7320, so moving its row shifts the whole path. The gates
  // compare Left with fixed limits instead.
  s.left = left;
  s.top = top;
  // For Command21 the width also sets how long the sweep lasts, since its timer runs until Left +
  // Width is 0 or less: 10080 + 1455 = 11535 twips at 400 per tick takes 29 ticks and leaves Left
  // at -1520.
  s.width = width;
  s.height = height;
  // Red is in the lowest byte and blue in the third, so 0x000000FF is the red gate and 0x00FF0000
  // the blue one. On Command7 the colour is game state too: isDeadly compares it with kBlack.
  s.backColor = colour;
  s.caption = caption;
  return s;
}

constexpr ControlDesign withFont(ControlDesign s, rt::Font font) {
  s.font = font;
  return s;
}

// An opaque label without border; the zones are coloured like the form and so unseen.
constexpr ControlDesign label(std::string_view name, int index, int left, int top, int width, int height,
                            rt::Colour colour, std::string_view caption) {
  ControlDesign s = block(name, index, left, top, width, height, colour, caption);
  // Must follow the call, which has set Block. isDeadly rejects every kind but Block, so this
  // keeps a zone from counting as deadly when it is touched.
  s.kind = ControlKind::Label;
  return s;
}

// The TIME caption: the label's text in 18 pt from its left edge.
constexpr ControlDesign timeCaption(ControlDesign s) {
  s.font = kGothic18;
  s.alignment = rt::Alignment::Left;
  return s;
}

// The TIME box, white with a sunken border; the seconds stand at its right edge.
constexpr ControlDesign timeBox(ControlDesign s) {
  s.font = kGothic18;
  s.alignment = rt::Alignment::Right;
  s.border = rt::BorderStyle::FixedSingle;
  return s;
}

// Every timer of the course is stopped at load.
constexpr ControlDesign timer(std::string_view name, int interval) {
  ControlDesign s;
  s.kind = ControlKind::Timer;
  s.name = name;
  // In the table this is 1 for the motion timers and 1000 for the clock. Phases are counted in
  // ticks, so a longer interval on a centre's four timers slows it but keeps its path.
  s.interval = interval;
  // The enabled timer of a chain is its current phase, so starting them all would mix phases: the
  // four centre timers would step a cross down, right, up and left in turn, cancelling out, and an
  // arm timer would apply all four rows of steps.
  s.enabled = false;
  return s;
}

// Design order: blocks from the top of the stack down, then labels likewise, then the
// timers (which fire in this order when due at the same instant).
constexpr std::array kCourseDesign{
    // Blocks:  name, index, Left, Top, Width, Height, BackColor, Caption
    withFont(block("Command21", -1, 10080, 0, 1455, 6135, 0x000000FF, ""), kGothic24),
    block("Command2", 2, 3000, 4320, 200, 1335, 0x00008000, ""),
    block("Command2", 1, 3000, 2400, 200, 1335, 0x00008000, ""),
    block("Command2", 0, 3000, 480, 200, 1335, 0x00008000, ""),
    block("Command19", -1, 7320, 2400, 1335, 1335, 0x00000080, ""),
    block("Command10", -1, 4560, 1200, 1335, 1335, 0x00800000, ""),
    block("Command4", -1, 4560, 5160, 255, 735, 0x000000FF, ""),
    block("Command5", -1, 6240, 5160, 255, 735, 0x00FF0000, ""),
    block("Command9", -1, 8160, 5160, 255, 735, 0x0000FFFF, ""),
    block("Command1", 49, 9120, 5400, 495, 495, 0x0000FF00, ""),
    block("Command1", 48, 8640, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 47, 8160, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 46, 7680, 5160, 255, 495, 0x0000FF00, ""),
    block("Command7", -1, 9360, 4680, 255, 255, 0x00000000, "P"),
    block("Command6", -1, 5280, 5640, 255, 255, kLightYellow, "P"),
    block("Command1", 45, 7200, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 44, 6720, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 43, 6240, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 42, 5280, 5400, 735, 255, 0x0000FF00, ""),
    block("Command1", 41, 5040, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 40, 4560, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 39, 4080, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 38, 3600, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 37, 7440, 4920, 1935, 255, 0x0000FF00, ""),
    block("Command1", 36, 6240, 4920, 975, 255, 0x0000FF00, ""),
    block("Command1", 35, 5040, 4920, 975, 255, 0x0000FF00, ""),
    block("Command1", 15, 3600, 4920, 1215, 255, 0x0000FF00, ""),
    block("Command1", 34, 1920, 3120, 495, 180, 0x0000FF00, ""),
    block("Command1", 29, 2160, 240, 255, 255, 0x0000FF00, ""),
    block("Command1", 32, 3600, 4680, 5775, 255, 0x0000FF00, ""),
    block("Command3", -1, 3360, 5640, 255, 255, kLightYellow, "P"),
    block("Command1", 33, 9600, 240, 255, 5655, 0x0000FF00, ""),
    block("Command1", 30, 3360, 240, 255, 5415, 0x0000FF00, ""),
    block("Command1", 23, 2640, 480, 255, 4935, 0x0000FF00, ""),
    block("Command1", 31, 0, 0, 255, 6135, 0x0000FF00, ""),
    block("Command8", -1, 240, 5880, 255, 255, kLightYellow, "S"),
    block("Command1", 28, 2400, 720, 255, 255, 0x0000FF00, ""),
    block("Command1", 27, 2160, 1200, 255, 255, 0x0000FF00, ""),
    block("Command1", 26, 2400, 1680, 255, 255, 0x0000FF00, ""),
    block("Command1", 25, 2160, 2160, 255, 255, 0x0000FF00, ""),
    block("Command1", 24, 2400, 2640, 255, 255, 0x0000FF00, ""),
    block("Command1", 22, 2400, 5400, 495, 495, 0x0000FF00, ""),
    block("Command1", 21, 1920, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 20, 1440, 5400, 255, 495, 0x0000FF00, ""),
    block("Command1", 19, 720, 5880, 9135, 255, 0x0000FF00, ""),
    block("Command1", 18, 960, 5160, 255, 495, 0x0000FF00, ""),
    block("Command1", 17, 960, 4920, 1455, 255, 0x0000FF00, ""),
    block("Command1", 16, 2160, 3240, 255, 1695, 0x0000FF00, ""),
    block("Command1", 14, 1920, 240, 255, 2895, 0x0000FF00, ""),
    block("Command1", 13, 960, 240, 255, 1575, 0x0000FF00, ""),
    block("Command1", 12, 480, 480, 255, 1575, 0x0000FF00, ""),
    block("Command1", 11, 480, 2040, 975, 255, 0x0000FF00, ""),
    block("Command1", 10, 1440, 480, 255, 3015, 0x0000FF00, ""),
    block("Command1", 9, 960, 2760, 255, 495, 0x0000FF00, ""),
    block("Command1", 8, 240, 2520, 975, 255, 0x0000FF00, ""),
    block("Command1", 7, 240, 0, 9615, 255, 0x0000FF00, ""),
    block("Command1", 6, 480, 3000, 255, 495, 0x0000FF00, ""),
    block("Command1", 5, 480, 3480, 1455, 255, 0x0000FF00, ""),
    block("Command1", 4, 1680, 3720, 255, 735, 0x0000FF00, ""),
    block("Command1", 3, 240, 3960, 1215, 255, 0x0000FF00, ""),
    block("Command1", 2, 720, 4440, 1215, 255, 0x0000FF00, ""),
    block("Command1", 1, 480, 4440, 255, 1695, 0x0000FF00, ""),
    block("Command1", 0, 9840, 0, 255, 6135, 0x0000FF00, ""),
    block("Command17", -1, 8640, 2640, 855, 855, 0x000000C0, ""),
    block("Command15", -1, 6480, 2640, 855, 855, 0x000000C0, ""),
    block("Command16", -1, 7560, 3720, 855, 855, 0x000000C0, ""),
    block("Command18", -1, 7560, 1560, 855, 855, 0x000000C0, ""),
    block("Command12", -1, 4800, 2520, 855, 855, 0x00C00000, ""),
    block("Command14", -1, 4800, 360, 855, 855, 0x00C00000, ""),
    block("Command11", -1, 3720, 1440, 855, 855, 0x00C00000, ""),
    block("Command13", -1, 5880, 1440, 855, 855, 0x00C00000, ""),
    block("Command20", -1, 6240, 2400, 375, 375, 0x0000FFFF, "E"),
    // Labels: name, index, Left, Top, Width, Height, BackColor, Caption
    label("Label17", -1, 3600, 240, 6015, 4455, kBackground, ""),
    label("Label3", -1, 3120, 240, 255, 5655, kBackground, ""),
    label("Label16", -1, 8880, 5160, 495, 495, kBackground, ""),
    label("Label15", -1, 7440, 5400, 495, 495, kBackground, ""),
    label("Label14", -1, 5280, 5400, 495, 495, kBackground, ""),
    label("Label13", -1, 2160, 1200, 495, 495, kBackground, ""),
    label("Label12", -1, 2280, 3240, 495, 495, kBackground, ""),
    label("Label11", -1, 1680, 5400, 495, 495, kBackground, ""),
    label("Label10", -1, 1680, 2520, 495, 495, kBackground, ""),
    label("Label9", -1, 1080, 1200, 495, 495, kBackground, ""),
    label("Label2", -1, 600, 600, 495, 495, kBackground, ""),
    label("Label6", -1, 240, 1080, 495, 495, kBackground, ""),
    label("Label5", -1, 600, 3600, 495, 495, kBackground, ""),
    label("Label4", -1, 240, 4920, 495, 495, kBackground, ""),
    label("Label1", -1, 2880, 240, 255, 5655, kBackground, ""),
    timeBox(label("Label8", -1, 5280, 6480, 1095, 495, kWhite, "0")),
    timeCaption(label("Label7", -1, 4320, 6600, 855, 375, kBackground, "TIME")),
    // Timers: name, Interval (ms)
    timer("Timer24", 1),
    timer("Timer16", 1),
    timer("Timer17", 1),
    timer("Timer18", 1),
    timer("Timer19", 1),
    timer("Timer12", 1),
    timer("Timer13", 1),
    timer("Timer15", 1),
    timer("Timer14", 1),
    timer("Timer10", 1),
    timer("Timer8", 1),
    timer("Timer11", 1),
    timer("Timer9", 1),
    timer("Timer20", 1),
    timer("Timer21", 1),
    timer("Timer22", 1),
    timer("Timer23", 1),
    timer("Timer7", 1),
    timer("Timer6", 1),
    timer("Timer5", 1),
    timer("Timer4", 1),
    timer("Timer3", 1),
    timer("Timer2", 1),
    timer("Timer1", 1000),
};

// std::array takes its size from the rows, so without this check a lost or doubled row would
// compile unnoticed: 72 blocks + 17 labels + 24 timers = 113. It only counts; a wrong order or
// coordinate still passes.
static_assert(kCourseDesign.size() == 113);

}  // namespace

// The table has static storage, so the span stays valid for the whole run and the caller owns
// nothing.
std::span<const rt::ControlDesign> courseDesign() { return kCourseDesign; }

}  // namespace sorori
