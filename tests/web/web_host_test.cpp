// The web host without a browser: its pixel rule, its drawing on a canvas in memory, its
// repaints of damaged areas only, its clock and its pointer input, on the whole program.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "app/screen_status.h"
#include "frame/screen_flow.h"
#include "runtime/draw/pixel_grid.h"
#include "runtime/web/web_host.h"
#include "runtime/draw/paint_form.h"
#include "tests/web/raster_canvas.h"

namespace {

using rt::draw::DeviceRect;
using rt::draw::PixelGrid;
using sorori::test::RasterCanvas;

const std::vector<double> kRatios = {0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// ---------------------------------------------------------------- the pixel rule

TEST(PixelGrid, WhatIsDrawnIsWhatIsTouchedAtEveryRatio) {
  for (const double ratio : kRatios) {
    const PixelGrid g(ratio);
    for (int left = -40; left <= 80; ++left) {
      for (const int width : {1, 7, 8, 15, 200, 1335}) {
        const DeviceRect r = g.rect({left, 0, width, 15});
        for (int i = r.x - 4; i < r.right() + 4; ++i) {
          const bool drawn = i >= r.x && i < r.right();
          const int t = g.twipsAt(i);
          const bool touched = t >= left && t < left + width;
          ASSERT_EQ(drawn, touched) << "ratio " << ratio << ", twips [" << left << ", " << left + width
                                    << "), device pixel " << i << " stands for twip " << t;
        }
      }
    }
  }
}

TEST(PixelGrid, APointerAnywhereOnADevicePixelReportsThatPixel) {
  for (const double ratio : kRatios) {
    const PixelGrid g(ratio);
    for (int i = -5; i < 60; ++i) {
      for (const double f : {0.001, 0.5, 0.999}) {
        ASSERT_EQ(g.devicePixelAt((i + f) / ratio), i) << "ratio " << ratio << ", pixel " << i << " + " << f;
      }
    }
  }
}

TEST(PixelGrid, AtRatioOneEdgesRoundToTheNearestPixelAndPixelsStandForTheirCentres) {
  const PixelGrid g(1.0);
  const struct {
    int twips, edge;
  } edges[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {-7, 0}, {-8, -1}, {-22, -1}, {-23, -2}, {9855, 657}};
  for (const auto& e : edges) EXPECT_EQ(g.edge(e.twips), e.edge) << e.twips << " twips";
  const struct {
    double css;
    int twips;
  } points[] = {{0.0, 7}, {0.99, 7}, {10.2, 157}, {656.5, 9847}, {-0.5, -8}};
  for (const auto& p : points) EXPECT_EQ(g.twipsAtCss(p.css), p.twips) << p.css << " CSS pixels";
}

TEST(PixelGrid, LinesAreWholeDevicePixelsOfOneWidthEverywhere) {
  const struct {
    double ratio;
    int line;
  } cases[] = {{0.75, 1}, {1.0, 1}, {1.25, 1}, {1.5, 2}, {2.0, 2}, {2.5, 3}, {3.0, 3}};
  for (const auto& c : cases) EXPECT_EQ(PixelGrid(c.ratio).line(), c.line) << "ratio " << c.ratio;
}

// ---------------------------------------------------------------- the program on the host

struct FakePage : rt::web::Page {
  void screen(const std::string& name) override { screens.push_back(name); }
  void caption(const std::string& text) override { captionText = text; }
  void icon(const rt::Picture& p) override { iconPixels = p.width * p.height; }
  void clientSize(int w, int h, const DeviceRect& d) override {
    css = {0, 0, w, h};
    device = d;
  }
  void ended() override { ++endings; }
  void running(bool on) override { runs.push_back(on); }

  std::vector<std::string> screens;
  std::vector<bool> runs;  // every "a run is on" (true) and "over" (false), in order
  std::string captionText;
  int iconPixels = 0;
  DeviceRect css, device;
  int endings = 0;
};

// The program on a web host drawing into memory; real time starts at 1000 ms.
struct WebProgram {
  static constexpr std::int64_t kStart = 1000;

  explicit WebProgram(double ratio = 1.0)
      : canvas(static_cast<int>(std::ceil(657 * ratio)) + 2, static_cast<int>(std::ceil(477 * ratio)) + 2),
        host(canvas, page, ratio) {
    program.emplace(host);
    host.attach(program->runtime(), kStart);
    program->start();
    host.frame(kStart);
  }

  rt::Runtime& runtime() { return program->runtime(); }
  rt::Form& form() { return *runtime().currentForm(); }
  rt::Control& ctl(std::string_view name) { return form().control(name); }
  std::string screen() { return runtime().ended() ? "(ended)" : form().name(); }

  // The middle of a control's drawn rectangle, in CSS pixels.
  std::pair<double, double> middle(std::string_view name) {
    const DeviceRect r = host.grid().rect(ctl(name).bounds());
    const double k = host.grid().ratio();
    return {(r.x + r.w / 2 + 0.5) / k, (r.y + r.h / 2 + 0.5) / k};
  }
  void click(std::int64_t t, std::string_view name) {
    const auto [x, y] = middle(name);
    host.pointerMove(t, x, y);
    host.pointerDown(t, x, y);
    host.pointerUp(t, x, y);
  }
  // Frames every 16 ms from `from` up to `to` (real time).
  void frames(std::int64_t from, std::int64_t to) {
    for (std::int64_t t = from; t <= to; t += 16) host.frame(t);
  }
  // The page's timer alone, from the last wake up to real time `to`: it wakes the host at
  // each nextWake() and draws what that damaged; the real times it woke at.
  std::vector<std::int64_t> wakes(std::int64_t to) {
    std::vector<std::int64_t> at;
    for (auto w = host.nextWake(); w && *w <= to; w = host.nextWake()) {
      host.advance(*w);
      if (host.damaged()) host.frame(*w);
      at.push_back(*w);
    }
    return at;
  }

  // The whole client area drawn afresh into a new canvas, with `pointers` over it.
  std::vector<rt::Colour> fullRender(const rt::DrawnPointers& pointers = {}) {
    RasterCanvas fresh(canvas.width(), canvas.height());
    rt::draw::paintForm(fresh, form(), host.grid(), rt::draw::clientRect(form(), host.grid()), pointers);
    return fresh.pixels();
  }

  RasterCanvas canvas;
  FakePage page;
  rt::web::WebHost host;
  std::optional<sorori::Program> program;
};

TEST(WebHost, ShowsTheTitleAtDesignSizeWithCaptionAndIcon) {
  for (const double ratio : {1.0, 2.0}) {
    WebProgram p(ratio);
    EXPECT_EQ(p.page.screens, std::vector<std::string>{"タイトル"});
    EXPECT_EQ(p.page.captionText, "ソロリメイズ");
    EXPECT_EQ(p.page.iconPixels, 48 * 48);
    EXPECT_EQ(p.page.css, (DeviceRect{0, 0, 657, 477}));
    EXPECT_EQ(p.page.device, (DeviceRect{0, 0, static_cast<int>(657 * ratio), static_cast<int>(477 * ratio)}));
    EXPECT_EQ(p.canvas.at(0, 0), rt::rgb(0xC0, 0xFF, 0xC0)) << "ratio " << ratio;
    EXPECT_TRUE(p.canvas.clipsBalanced());
  }
}

TEST(WebHost, BlocksWearTheRaisedBevelOfWholeDevicePixelsAroundTheirFace) {
  for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
    WebProgram p(ratio);
    p.click(p.WebProgram::kStart + 100, "Label1");  // ＳＴＡＲＴ
    p.host.frame(p.WebProgram::kStart + 120);
    ASSERT_EQ(p.screen(), "ソロリメイズ");
    // Every block that stands free of the other blocks (labels lie below) and inside the
    // client area.
    const auto& order = p.form().paintOrder();
    const DeviceRect client = rt::draw::clientRect(p.form(), p.host.grid());
    int checked = 0;
    for (const rt::Control* wall : order) {
      if (wall->kind() != rt::ControlKind::Block || !wall->Visible || !std::string(wall->Caption).empty()) continue;
      const DeviceRect r = p.host.grid().rect(wall->bounds());
      const DeviceRect around{r.x - 1, r.y - 1, r.w + 2, r.h + 2};
      const bool alone = std::none_of(order.begin(), order.end(), [&](const rt::Control* o) {
        return o != wall && o->Visible && o->kind() == rt::ControlKind::Block &&
               p.host.grid().rect(o->bounds()).intersects(around);
      });
      const int k = p.host.grid().line();
      if (!alone || r.intersected(client) != r || r.w <= 4 * k || r.h <= 4 * k) continue;
      ++checked;
      const int midY = r.y + r.h / 2, midX = r.x + r.w / 2;
      SCOPED_TRACE("ratio " + std::to_string(ratio) + ", " + wall->displayName());
      for (int d = 0; d < k; ++d) {
        ASSERT_EQ(p.canvas.at(r.x + d, midY), rt::rgb(0xFF, 0xFF, 0xFF));
        ASSERT_EQ(p.canvas.at(r.x + k + d, midY), rt::rgb(0xDF, 0xDF, 0xDF));
        ASSERT_EQ(p.canvas.at(r.right() - 1 - d, midY), rt::rgb(0, 0, 0));
        ASSERT_EQ(p.canvas.at(r.right() - 1 - k - d, midY), rt::rgb(0x80, 0x80, 0x80));
        ASSERT_EQ(p.canvas.at(midX, r.y + d), rt::rgb(0xFF, 0xFF, 0xFF));
        ASSERT_EQ(p.canvas.at(midX, r.bottom() - 1 - d), rt::rgb(0, 0, 0));
      }
      ASSERT_EQ(p.canvas.at(r.x + 2 * k, midY), wall->BackColor.get());
      ASSERT_EQ(p.canvas.at(r.x - 1, midY), p.form().BackColor.get());
      // The bottom and right lines own the corners they share with the top and left ones.
      ASSERT_EQ(p.canvas.at(r.right() - 1, r.y), rt::rgb(0, 0, 0));
      ASSERT_EQ(p.canvas.at(r.x, r.bottom() - 1), rt::rgb(0, 0, 0));
    }
    EXPECT_GE(checked, 3) << "ratio " << ratio;
  }
}

TEST(WebHost, APointerClickOnStartGoesToTheCourseAndReportsTheCentreOfItsDevicePixel) {
  WebProgram p(2.0);
  p.host.pointerMove(1100, 10.2, 20.7);
  EXPECT_TRUE(p.runtime().cursorInside());
  EXPECT_EQ(p.runtime().cursorX(), p.host.grid().twipsAt(20));
  EXPECT_EQ(p.runtime().cursorY(), p.host.grid().twipsAt(41));
  p.host.pointerMove(1110, -3, 5);  // held outside the canvas
  EXPECT_FALSE(p.runtime().cursorInside());
  p.click(1200, "Label1");
  EXPECT_EQ(p.screen(), "ソロリメイズ");
  EXPECT_EQ(p.page.screens, (std::vector<std::string>{"タイトル", "ソロリメイズ"}));
  // A press on one control and a release on another is no click.
  WebProgram q;
  const auto [sx, sy] = q.middle("Label1");
  const auto [hx, hy] = q.middle("Label3");
  q.host.pointerDown(1100, sx, sy);
  q.host.pointerUp(1110, hx, hy);
  EXPECT_EQ(q.screen(), "タイトル");
}

// The page is told a run is on from the S mark to the run's end, whichever end it has: a
// miss (the game over screen), or the program ended from inside the run.
TEST(WebHost, TellsThePageARunIsOnFromTheSMarkToItsEnd) {
  WebProgram p;
  p.click(1100, "Label1");  // ＳＴＡＲＴ
  ASSERT_EQ(p.screen(), "ソロリメイズ");
  // A wall beside the start lane, in CSS pixels.
  const DeviceRect wall = p.host.grid().rect(p.form().controlArray("Command1")(1).bounds());
  const double wx = wall.x + wall.w / 2 + 0.5, wy = wall.y + wall.h / 2 + 0.5;
  p.host.pointerMove(1200, wx, wy);  // a wall before the S mark: nothing
  EXPECT_TRUE(p.page.runs.empty());
  const auto [sx, sy] = p.middle("Command8");
  p.host.pointerMove(1300, sx, sy);
  EXPECT_EQ(p.page.runs, std::vector<bool>{true});
  p.host.pointerMove(1400, sx, sy - 4);  // up the lane: the run goes on, nothing more said
  EXPECT_EQ(p.page.runs, std::vector<bool>{true});
  p.host.pointerMove(1500, wx, wy);
  EXPECT_EQ(p.screen(), "ゲームオーバー");
  EXPECT_EQ(p.page.runs, (std::vector<bool>{true, false}));

  WebProgram q;
  q.click(1100, "Label1");
  const auto [qx, qy] = q.middle("Command8");
  q.host.pointerMove(1200, qx, qy);
  q.runtime().End();
  EXPECT_EQ(q.page.runs, (std::vector<bool>{true, false}));
}

TEST(WebHost, ALateFrameRunsEveryTickDueEachAtItsDeadline) {
  // The title heading slides in one step a tick; frames come at uneven times.
  WebProgram p;
  sorori::HeadlessProgram reference;
  std::int64_t real = WebProgram::kStart;
  for (const int step : {5, 40, 100, 33, 16, 16, 7, 200, 61}) {
    real += step;
    p.host.frame(real);
    reference.runtime().runFor(step);
    ASSERT_EQ(p.ctl("Label2").Left.get(), reference.runtime().currentForm()->control("Label2").Left.get())
        << "at " << real - WebProgram::kStart << " ms";
  }
  EXPECT_EQ(p.host.paused(), 0);
}

TEST(WebHost, AStallOfMoreThanAQuarterSecondIsAPauseNotABurst) {
  WebProgram p;
  p.frames(WebProgram::kStart, WebProgram::kStart + 320);
  const int before = p.ctl("Label2").Left;
  p.host.frame(WebProgram::kStart + 320 + 5000);  // a hidden tab
  const int after = p.ctl("Label2").Left;
  EXPECT_GE(p.host.paused(), 4700);
  EXPECT_LE(after - before, 50) << "one step of the heading at most";
  ASSERT_TRUE(p.host.nextWake());
  EXPECT_GT(*p.host.nextWake(), WebProgram::kStart + 320 + 5000);
}

TEST(WebHost, AHiddenPageHoldsTheGameWhateverWakesComeAndResumesWhereItStood) {
  // The course clock alone (one tick a second, each wake well within the stall limit) and
  // the title heading (a tick every 16 ms): hidden for 20 s, the page still wakes once a
  // second, as a browser lets a hidden page's timers run.
  WebProgram course;
  course.click(WebProgram::kStart + 100, "Label1");  // ＳＴＡＲＴ
  const auto [sx, sy] = course.middle("Command8");   // the S mark starts the clock
  course.host.pointerMove(WebProgram::kStart + 200, sx, sy);
  course.host.pointerLeave(WebProgram::kStart + 210);
  course.frames(WebProgram::kStart + 210, WebProgram::kStart + 2300);
  ASSERT_EQ(course.program->module1().ElapsedSeconds, 2);
  WebProgram title;
  title.frames(WebProgram::kStart, WebProgram::kStart + 160);
  const int left = title.ctl("Label2").Left;

  const std::pair<WebProgram*, std::int64_t> hidings[] = {{&course, WebProgram::kStart + 2300},
                                                         {&title, WebProgram::kStart + 160}};
  for (const auto& [p, hidden] : hidings) {
    p->host.hide(hidden);
    EXPECT_FALSE(p->host.nextWake()) << "no wake is asked for while hidden";
    for (std::int64_t t = hidden; t <= hidden + 20000; t += 1000) p->host.frame(t);
    p->host.show(hidden + 20000);
    p->host.frame(hidden + 20000);
  }
  EXPECT_EQ(course.program->module1().ElapsedSeconds, 2);
  EXPECT_EQ(title.ctl("Label2").Left.get(), left);
  // The second begun 100 ms before the page was hidden ends 900 ms after it is shown.
  course.host.frame(WebProgram::kStart + 2300 + 20000 + 880);
  EXPECT_EQ(course.program->module1().ElapsedSeconds, 2);
  course.host.frame(WebProgram::kStart + 2300 + 20000 + 910);
  EXPECT_EQ(course.program->module1().ElapsedSeconds, 3);
  EXPECT_EQ(course.host.paused(), 20000);
}

// A fresh program let go of and attached through the core, as the page's own calls do it:
// the page's part comes with them (the old screen's damage dropped, a hidden page's hold
// let go of, the played run's pointer given back).
TEST(WebHost, AttachAndDetachThroughTheCoreDoThePagesPartToo) {
  WebProgram p;
  p.host.hide(WebProgram::kStart + 100);
  p.host.repaintAll();
  ASSERT_TRUE(p.host.damaged());
  rt::HostCore& core = p.host;
  core.detach();
  EXPECT_FALSE(p.host.damaged()) << "nothing of the old program is drawn";
  p.program.emplace(p.host);
  core.attach(p.program->runtime(), WebProgram::kStart + 200);
  EXPECT_FALSE(p.host.hidden()) << "the fresh program runs on a page on view";
  EXPECT_TRUE(p.host.takesUserInput());
  p.program->start();
  p.host.frame(WebProgram::kStart + 300);
  EXPECT_EQ(p.runtime().now(), 100) << "its clock runs from the attach";
  ASSERT_TRUE(p.host.nextWake()) << "the title's heading slides in";
}

TEST(ScreenStatus, NamesTheScreenOnViewWithItsPageOrSeconds) {
  WebProgram p;
  const auto status = [&] { return sorori::screenStatus(*p.program); };
  EXPECT_EQ(status(), "タイトル");
  p.click(WebProgram::kStart + 100, "Label3");  // 操作説明
  EXPECT_EQ(status(), "操作説明 1/8");
  for (int page = 2; page <= 8; ++page) {
    p.click(WebProgram::kStart + 100 + 10 * page, "Label2");  // 次へ
    EXPECT_EQ(status(), "操作説明 " + std::to_string(page) + "/8");
  }
  p.click(WebProgram::kStart + 200, "Label2");  // スタート: the course
  EXPECT_EQ(status(), "コース 0秒");
  const auto [sx, sy] = p.middle("Command8");  // the S mark starts the clock
  p.host.pointerMove(WebProgram::kStart + 300, sx, sy);
  p.host.pointerLeave(WebProgram::kStart + 310);
  p.frames(WebProgram::kStart + 310, WebProgram::kStart + 2350);
  EXPECT_EQ(status(), "コース 2秒");
  p.host.pointerMove(WebProgram::kStart + 2360, 555 / 15 + 0.5, 5760 / 15 + 0.5);  // onto the wall Command1(1)
  EXPECT_EQ(status(), "ゲームオーバー");
}

TEST(WebHost, TicksThatChangeNothingWaitForALaterWakeAndStillRunAtTheirDeadlines) {
  // The title heading slides in, one step a tick, then rests while its timer ticks on.
  WebProgram p;
  sorori::HeadlessProgram reference;
  const std::int64_t rest = WebProgram::kStart + 155 * 16;  // the heading's last step
  const std::vector<std::int64_t> sliding = p.wakes(rest);
  ASSERT_EQ(sliding.size(), 155u) << "a wake for every step of the slide";
  for (std::size_t i = 0; i < sliding.size(); ++i) ASSERT_EQ(sliding[i], WebProgram::kStart + 16 * (i + 1));
  const std::int64_t end = rest + 10000;
  const std::vector<std::int64_t> resting = p.wakes(end);
  // At rest: one tick to find that it changes nothing, then a wake once within the
  // clock's catch-up limit, never more.
  ASSERT_FALSE(resting.empty());
  EXPECT_EQ(resting[0], rest + 16);
  EXPECT_LE(resting.size(), 10000 / rt::web::WebHost::kQuietWaitMs + 1);
  std::int64_t last = resting[0];
  for (const std::int64_t w : std::vector(resting.begin() + 1, resting.end())) {
    EXPECT_LE(w - last, rt::web::WebHost::kQuietWaitMs + 16) << "at " << w - WebProgram::kStart;
    EXPECT_GE(w - last, rt::web::WebHost::kQuietWaitMs) << "at " << w - WebProgram::kStart;
    last = w;
  }
  EXPECT_EQ(p.host.paused(), 0) << "no wait was taken for a stall";
  // Every tick ran at its deadline all the same: a click now finds the game where a
  // runtime ticked at every deadline has it.
  p.host.advance(end);
  reference.runtime().runFor(end - WebProgram::kStart);
  EXPECT_EQ(p.runtime().now(), reference.runtime().now());
  EXPECT_EQ(p.ctl("Label2").Left.get(), reference.runtime().currentForm()->control("Label2").Left.get());
  EXPECT_EQ(p.canvas.pixels(), p.fullRender());
  p.click(end + 5, "Label1");
  EXPECT_EQ(p.screen(), "ソロリメイズ");
  EXPECT_EQ(p.host.nextWake(), std::nullopt) << "the course stands still until its S mark";
}

TEST(WebHost, AQuietTimerDelaysNoOtherTimersChange) {
  // The clear screen: its heading rests after 170 ticks while its timer ticks on, and
  // "CLEAR TIME" (3500 ms), the seconds (5000 ms) and the title (8000 ms) come on time.
  WebProgram p;
  sorori::SwitchScreen(p.form(), sorori::kClearScreen);
  const std::int64_t shown = p.runtime().now() + WebProgram::kStart;
  p.host.frame(shown);
  std::vector<std::int64_t> wakes = p.wakes(shown + 3499);
  EXPECT_LT(wakes.size(), 170u + 800 / rt::web::WebHost::kQuietWaitMs + 2);
  EXPECT_FALSE(p.ctl("Label3").Visible.get());
  for (const auto& [at, control] : {std::pair{3500, "Label3"}, std::pair{5000, "Label2"}}) {
    wakes = p.wakes(shown + at);
    ASSERT_FALSE(wakes.empty());
    EXPECT_EQ(wakes.back(), shown + at) << control << " is shown at its deadline";
    EXPECT_TRUE(p.ctl(control).Visible.get());
    EXPECT_EQ(p.canvas.pixels(), p.fullRender());
    // What it changed may change what the heading's timer does: it wakes at its next
    // tick again.
    EXPECT_EQ(p.host.nextWake(), shown + at + 16 - (at % 16)) << control;
    wakes = p.wakes(shown + at + 16);
  }
  wakes = p.wakes(shown + 8000);
  EXPECT_EQ(wakes.back(), shown + 8000);
  EXPECT_EQ(p.screen(), "タイトル");
  EXPECT_EQ(p.host.paused(), 0);
}

TEST(WebHost, RepaintsOnlyTheDamagedAreasAndStaysExact) {
  // The title heading slides in; the clear screen's heading slides down, its texts appear;
  // the game-over arrows appear under the pointer.
  WebProgram p;
  long long largest = 0;
  const long long client = 657LL * 477;
  const auto check = [&](std::int64_t from, std::int64_t to, const char* what) {
    for (std::int64_t t = from; t <= to; t += 16) {
      p.host.frame(t - 1);  // input and ticks up to here, drawn next frame
      long long area = 0;
      for (const DeviceRect& d : p.host.damage()) area += d.area();
      largest = std::max(largest, area);
      p.host.frame(t);
      ASSERT_EQ(p.canvas.pixels(), p.fullRender()) << what << " at " << t;
    }
  };
  check(WebProgram::kStart + 16, WebProgram::kStart + 2600, "title");
  EXPECT_LT(largest, client / 4) << "the sliding heading damages a strip, not the screen";

  sorori::SwitchScreen(p.form(), sorori::kClearScreen);
  p.host.frame(WebProgram::kStart + 2610);
  largest = 0;
  check(WebProgram::kStart + 2620, WebProgram::kStart + 2610 + 5200, "clear");
  EXPECT_LT(largest, client / 4);

  WebProgram q;
  q.click(1100, "Label1");
  q.host.frame(1110);
  q.host.pointerDown(1120, 5, 470);  // the bare background
  q.host.pointerUp(1121, 5, 470);
  q.host.frame(1130);
  ASSERT_EQ(q.screen(), "ゲームオーバー");
  const auto [yx, yy] = q.middle("Label3");  // YES
  q.host.pointerMove(1200, yx, yy);
  q.host.frame(1216);
  EXPECT_TRUE(q.ctl("Label5").Visible.get()) << "the arrow beside YES shows";
  EXPECT_EQ(q.canvas.pixels(), q.fullRender());
}

// A pointer the host draws (a watched run's, a ghost's) is drawn over the form at the next
// frame, where it is and nowhere else: where it stood is drawn again without it.
TEST(WebHost, DrawsItsPointersOverTheFormAndRepaintsWhereTheyStood) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    WebProgram p(ratio);
    p.frames(WebProgram::kStart + 16, WebProgram::kStart + 3000);  // the title at rest
    const std::vector<rt::Colour> plain = p.fullRender();
    ASSERT_EQ(p.canvas.pixels(), plain) << ratio;
    const PixelGrid& g = p.host.grid();
    // The device pixel standing for the twip (x, y), on the canvas and in `plain`.
    const auto pixel = [&](int x, int y) {
      const DeviceRect d = g.rect({x, y, 1, 1});
      return p.canvas.at(d.x, d.y);
    };
    const auto plainPixel = [&](int x, int y) {
      const DeviceRect d = g.rect({x, y, 1, 1});
      return plain[std::size_t(d.y) * p.canvas.width() + d.x];
    };
    const struct Step {
      std::optional<rt::Point> watched, ghost;
    } steps[] = {
        {rt::Point{1000, 700}, std::nullopt},
        {rt::Point{4000, 3000}, rt::Point{4100, 3100}},  // moved: the ghost under it
        {std::nullopt, rt::Point{4100, 3100}},
        {rt::Point{20000, 300}, std::nullopt},  // outside the client area: not drawn
    };
    std::int64_t t = WebProgram::kStart + 3016;
    for (const Step& s : steps) {
      p.host.showPointer(rt::PointerLook::Watched, s.watched);
      p.host.showPointer(rt::PointerLook::Ghost, s.ghost);
      p.host.frame(t += 16);
      EXPECT_FALSE(p.host.damaged());
      ASSERT_EQ(p.canvas.pixels(), p.fullRender(p.host.pointers())) << ratio << ": drawn where they are, only there";
      ASSERT_TRUE(p.canvas.clipsBalanced());
    }
    EXPECT_FALSE(p.host.pointers().any()) << "a pointer outside the client area is none";
    EXPECT_EQ(p.canvas.pixels(), plain) << ratio << ": no pointer left behind";
    // The arrow itself: white inside, the ghost half through.
    p.host.showPointer(rt::PointerLook::Watched, rt::Point{1000, 700});
    p.host.showPointer(rt::PointerLook::Ghost, rt::Point{6000, 3000});
    p.host.frame(t += 16);
    EXPECT_EQ(pixel(1000 + 3 * 15 + 7, 700 + 9 * 15 + 7), 0xFFFFFFu) << ratio;
    const rt::Colour under = plainPixel(6000 + 3 * 15 + 7, 3000 + 9 * 15 + 7);
    const rt::Colour half = pixel(6000 + 3 * 15 + 7, 3000 + 9 * 15 + 7);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(double((half >> (8 * c)) & 0xFF), (((under >> (8 * c)) & 0xFF) + 255) / 2.0, 1) << ratio;
    }
    // A fresh program on the host draws none of the last one's pointers.
    p.host.detach();
    EXPECT_FALSE(p.host.pointers().any());
  }
}

TEST(WebHost, NoEndsTheProgramAndAFreshProgramStartsAgainOnTheSameCanvas) {
  WebProgram p;
  p.click(1100, "Label1");
  p.host.pointerDown(1120, 5, 470);
  p.host.pointerUp(1121, 5, 470);
  ASSERT_EQ(p.screen(), "ゲームオーバー");
  p.click(1200, "Label4");  // NO
  EXPECT_EQ(p.page.endings, 1);
  EXPECT_TRUE(p.host.ended());
  EXPECT_FALSE(p.host.nextWake());
  p.host.frame(1300);
  p.host.pointerMove(1301, 20, 20);
  EXPECT_EQ(p.page.endings, 1);

  p.host.detach();
  p.program.reset();
  p.program.emplace(p.host);
  p.host.attach(p.program->runtime(), 2000);
  p.program->start();
  p.host.frame(2000);
  EXPECT_FALSE(p.host.ended());
  EXPECT_EQ(p.page.screens.back(), "タイトル");
  EXPECT_EQ(p.canvas.pixels(), p.fullRender());
}

}  // namespace
