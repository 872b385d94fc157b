// Input played into the window in place of the user's: the host holds logical time at
// each input for the player and ignores the window's own mouse meanwhile.
#include <cstdint>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "frame/screen_flow.h"
#include "runtime/qt/qt_host.h"
#include "runtime/qt/test_seam.h"

namespace {

// The title screen on a host whose clock the test moves; the title's timer ticks every 16 ms.
class HeldTime : public ::testing::Test {
 protected:
  HeldTime() {
    host.attach(runtime);
    program.start();
  }
  ~HeldTime() override {
    if (!runtime.ended()) runtime.End();
  }
  // The real clock runs on to `ms`, a few milliseconds at a time, the host waking on each
  // as its timer would wake it.
  void runTo(std::int64_t ms) {
    while (clockNs < ms * 1'000'000) {
      clockNs = std::min(clockNs + 4'000'000, ms * 1'000'000);
      rt::qt::QtHostSeam::wake(host);
    }
  }
  double titleTextLeft() const { return runtime.currentForm()->control("Label2").Left.get(); }
  void moveTo(QPointF pos) {
    QMouseEvent e(QEvent::MouseMove, pos, host.window().mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host.window(), &e);
  }

  std::int64_t clockNs = 0;
  rt::qt::QtHost host{[this] { return clockNs; }};
  sorori::Program program{host};
  rt::Runtime& runtime = program.runtime();
};

TEST_F(HeldTime, TimeStopsAtTheHoldWithEveryTickDueByThenAndMovesOnWithIt) {
  std::vector<std::int64_t> reached;
  host.holdTimeAt(100, [&] {
    reached.push_back(runtime.now());
    host.holdTimeAt(150, [&] { reached.push_back(runtime.now()); });
  });
  runTo(120);
  // Ticks at 16, 32, ..., 96, then the input at 100 moved the hold on to 150: time runs to
  // 120, seven ticks of the title's text.
  EXPECT_EQ(reached, (std::vector<std::int64_t>{100}));
  EXPECT_EQ(runtime.now(), 120);
  EXPECT_EQ(titleTextLeft(), -5760 + 7 * 50);
  runTo(1000);
  EXPECT_EQ(reached, (std::vector<std::int64_t>{100, 150}));
  EXPECT_EQ(runtime.now(), 150);
  EXPECT_EQ(titleTextLeft(), -5760 + 9 * 50);
  // Released, time runs on from where it stood; the long hold is a pause, not a burst of
  // every tick it held back.
  host.releaseTime();
  runTo(1100);
  EXPECT_GT(runtime.now(), 150);
  EXPECT_LE(runtime.now(), 150 + rt::LogicalClock::kMaxCatchUpMs + 100);
}

TEST_F(HeldTime, TheWindowsMouseIsIgnoredWhileInputIsPlayedButItsCloseCommandCloses) {
  host.takeUserInput(false);
  moveTo({20, 30});
  EXPECT_FALSE(runtime.cursorInside());
  host.takeUserInput(true);
  EXPECT_TRUE(runtime.cursorInside()) << "the user's pointer is the cursor again";
  EXPECT_EQ(runtime.cursorX(), 20 * 15 + 7);
  host.takeUserInput(false);
  QCloseEvent close;
  QCoreApplication::sendEvent(&host.window(), &close);
  EXPECT_TRUE(runtime.ended());
}

// The window wakes only when the host core asks: while the title's text slides in, at every
// tick of it; once it has come to rest, only within the pause rule, for the ticks that
// change nothing, and the text stands where every tick puts it.
TEST_F(HeldTime, TheTitleAtRestWakesAFewTimesASecondAndEndsWhereEveryTickPutsIt) {
  // Woken only at the times the host asks for, from `from` up to `to` (ms): how often.
  const auto wakesUpTo = [&](std::int64_t to) {
    int n = 0;
    for (auto w = host.nextWake(); w && *w <= to; w = host.nextWake(), ++n) {
      clockNs = std::max(clockNs, *w * 1'000'000);
      rt::qt::QtHostSeam::wake(host);
    }
    clockNs = to * 1'000'000;
    rt::qt::QtHostSeam::wake(host);
    return n;
  };
  const int sliding = wakesUpTo(1000);
  EXPECT_GE(sliding, 1000 / 16 - 2) << "every tick of the sliding text";
  wakesUpTo(4000);
  ASSERT_EQ(titleTextLeft(), 1990) << "come to rest";
  const int resting = wakesUpTo(9000);
  EXPECT_LE(resting, 5 * 1000 / rt::HostCore::kQuietWaitMs + 1) << "at rest, within the pause rule only";
  EXPECT_EQ(titleTextLeft(), 1990);
  EXPECT_EQ(runtime.now(), 9000);
  EXPECT_EQ(host.paused(), 0) << "no wait at rest is taken for a stall";
}

}  // namespace
