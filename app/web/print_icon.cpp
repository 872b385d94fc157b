// sorori-web-icon: prints the game's window icon for the page's icons to be made from
// (app/web/make_icons.py): "WIDTH HEIGHT", then every pixel as eight hex digits of ARGB,
// one row of pixels a line.

#include <cstdio>

#include "app/window_icon.h"

int main() {
  const rt::Picture icon = sorori::windowIcon();
  std::printf("%d %d\n", icon.width, icon.height);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      std::printf(x ? " %08x" : "%08x", static_cast<unsigned>(icon.argb[static_cast<std::size_t>(y * icon.width + x)]));
    }
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
