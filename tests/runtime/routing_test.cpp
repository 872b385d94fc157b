#include <gtest/gtest.h>

#include "tests/runtime/test_form.h"

namespace rt::test {
namespace {

using K = ControlKind;

// Two overlapping blocks, a label under both, a transparent label, a hidden block and an
// image, laid out so that every stacking rule decides some point.
constexpr ControlDesign kControls[] = {
    {.kind = K::Label, .name = "Label1", .left = 0, .top = 0, .width = 3000, .height = 3000},
    {.kind = K::Block, .name = "Command1", .index = 0, .left = 1000, .top = 1000, .width = 1000, .height = 1000},
    {.kind = K::Block, .name = "Command1", .index = 1, .left = 1500, .top = 1500, .width = 1000, .height = 1000},
    {.kind = K::Label, .name = "Label2", .left = 2000, .top = 0, .width = 2000, .height = 500},
    {.kind = K::Label, .name = "Label3", .left = 4000, .top = 4000, .width = 1000, .height = 1000,
     .caption = "hi", .transparent = true},
    {.kind = K::Block, .name = "Command2", .left = 6000, .top = 0, .width = 500, .height = 500, .visible = false},
    {.kind = K::Image, .name = "Image1", .left = 6000, .top = 0, .width = 1000, .height = 1000},
    {.kind = K::Timer, .name = "Timer1", .interval = 100},
};

class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestForm(runtime, "A", kControls, log);
    registerTestForm(runtime, "B", {}, log);
    form = &runtime.Load("A");
    runtime.Show(*form);
    log.clear();
  }
  std::string moveTo(int x, int y) {
    log.clear();
    runtime.mouseMove(x, y);
    return log.empty() ? "" : log.front();
  }

  RecordingHost host;
  Runtime runtime{host};
  Log log;
  Form* form = nullptr;
};

TEST_F(Routing, TopmostVisibleControlTakesTheReport) {
  struct Row {
    int x, y;
    const char* expected;
  } rows[] = {
      {500, 500, "Label1:MouseMove"},          // label alone
      {1200, 1200, "Command1(0):MouseMove"},   // block over the label
      {1700, 1700, "Command1(0):MouseMove"},   // earlier block on top of the later one
      {2200, 2200, "Command1(1):MouseMove"},   // later block where the earlier one ends
      {1999, 1999, "Command1(0):MouseMove"},   // last twip of the earlier block
      {2000, 1600, "Command1(1):MouseMove"},   // right edge is outside (half-open)
      {2100, 100, "Label1:MouseMove"},         // earlier label on top of the later one
      {3500, 100, "Label2:MouseMove"},
      {4001, 4001, "Label3:MouseMove"},        // transparent label: whole rectangle
      {4999, 4999, "Label3:MouseMove"},
      {6100, 100, "Image1:MouseMove"},         // hidden block gets nothing: the image below does
      {8000, 6000, "form:MouseMove"},          // bare background
  };
  for (const Row& r : rows) EXPECT_EQ(moveTo(r.x, r.y), r.expected) << r.x << "," << r.y;
}

TEST_F(Routing, HidingAndShowingChangesTheTarget) {
  form->control("Command2").Visible = true;
  EXPECT_EQ(moveTo(6100, 100), "Command2:MouseMove");
  form->control("Command1", 0).Visible = false;
  EXPECT_EQ(moveTo(1700, 1700), "Command1(1):MouseMove");
}

TEST_F(Routing, PointsOutsideTheClientAreaReportNothing) {
  for (auto [x, y] : {std::pair{-1, 10}, {10, -1}, {9855, 10}, {10, 7155}}) {
    EXPECT_EQ(moveTo(x, y), "") << x << "," << y;
    EXPECT_FALSE(runtime.cursorInside());
  }
  EXPECT_EQ(moveTo(9854, 7154), "form:MouseMove");
}

TEST_F(Routing, ClickNeedsPressAndReleaseOnTheSameTarget) {
  struct Row {
    int pressX, pressY, releaseX, releaseY;
    const char* click;  // "" for no click
  } rows[] = {
      {1200, 1200, 1300, 1300, "Command1(0):Click"},  // moved within the target
      {1200, 1200, 2200, 2200, ""},                   // released on another block
      {8000, 6000, 8100, 6100, "form:Click"},         // background to background
      {8000, 6000, 1200, 1200, ""},                   // background to a block
      {500, 500, 8000, 6000, ""},                     // label to background
  };
  for (const Row& r : rows) {
    runtime.mouseMove(r.pressX, r.pressY);
    runtime.mousePress();
    log.clear();
    runtime.mouseMove(r.releaseX, r.releaseY);  // routed while the button is held: no capture
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(":MouseMove"), std::string::npos);
    log.clear();
    runtime.mouseRelease();
    EXPECT_EQ(log.empty() ? "" : log[0], r.click) << r.pressX << "," << r.pressY;
  }
}

TEST_F(Routing, ReleaseWithoutPressOrAfterAScreenChangeIsNoClick) {
  runtime.mouseMove(8000, 6000);
  log.clear();
  runtime.mouseRelease();
  EXPECT_TRUE(log.empty());

  runtime.mousePress();
  Form& b = runtime.Load("B");
  runtime.Show(b);
  runtime.Unload(*form);
  log.clear();
  runtime.mouseRelease();
  EXPECT_TRUE(log.empty());
}

// Drawing and routing share one stacking: painted back to front, the last drawn control
// under a point is the one the report goes to; timers are not in it.
TEST_F(Routing, PaintOrderIsBackToFrontAndHiddenControlsKeepTheirPlace) {
  std::vector<std::string> order;
  for (const Control* c : form->paintOrder()) order.push_back(c->displayName());
  EXPECT_EQ(order, (std::vector<std::string>{"Image1", "Label3", "Label2", "Label1", "Command2", "Command1(1)",
                                             "Command1(0)"}));
  // Showing the hidden block puts it back in its layer, over the image.
  form->control("Command2").Visible = true;
  EXPECT_EQ(form->hitTest(6100, 100), &form->control("Command2"));
  EXPECT_EQ(form->paintOrder().size(), order.size());
}

}  // namespace
}  // namespace rt::test
