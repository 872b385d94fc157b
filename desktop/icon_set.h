#pragma once

#include <array>
#include <string>

#include "runtime/picture.h"

namespace sorori::desktop {

// The sizes of the launcher icon in the hicolor theme, in pixels.
inline constexpr std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

// The window icon (a pixel picture) at `size` x `size` pixels for the launcher:
// - at its own size, exactly as it is;
// - larger, every pixel becomes a square of k x k pixels, k the largest whole factor
//   that fits, centred on a transparent square, so the pixel art stays sharp;
// - smaller, every pixel is the average of the source area it covers (weighted by the
//   covered part of each source pixel, colours weighted by their opacity).
rt::Picture launcherIcon(const rt::Picture& icon, int size);

// The launcher icon drawn for 16 × 16 pixels, where an average of the window icon would be
// a smudge: the same two crosses and E mark, each arm and centre whole pixels of the
// window icon's own colours, fully opaque on a transparent ground.
rt::Picture smallLauncherIcon();

// The same pixel picture as a scalable SVG: one rectangle per horizontal run of equal
// pixels, drawn with crisp edges.
std::string launcherIconSvg(const rt::Picture& icon);

}  // namespace sorori::desktop
