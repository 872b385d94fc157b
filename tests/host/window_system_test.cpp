// Where the pixels of the window go to an X server: over the connection only where the
// kernel's limit on a socket's send buffer lets it hold several frames of the crosses,
// else through Qt's shared memory as by default.
#include <gtest/gtest.h>

#include "runtime/qt/window_system.h"

namespace {

TEST(WindowSystem, PixelsGoOverTheConnectionOnlyWhereItsBufferHoldsAFrame) {
  struct Row {
    const char* what;
    long wmemMax;
    bool overConnection;
  };
  const Row rows[] = {
      {"Debian's own limit: a quarter of the granted buffer is under a frame", 212992, false},
      {"just short of half the buffer asked for", 524287, false},
      {"half the buffer asked for: the kernel grants twice it", 524288, true},
      {"a raised limit", 4194304, true},
      {"no limit read", -1, false},
      {"a limit of nothing", 0, false},
  };
  for (const Row& row : rows) EXPECT_EQ(rt::qt::pixelsOverConnection(row.wmemMax), row.overConnection) << row.what;
  // What a frame needs: some 180 kB must fit under a quarter of the buffer granted.
  EXPECT_GE(2 * rt::qt::kSendBufferBytes / 4, 180000);
}

}  // namespace
