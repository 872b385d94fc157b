/*
 * Turns one pixel picture into square bitmaps of a requested size and into SVG text, and draws a
 * separate 16 x 16 icon from a letter table. launcherIcon checks its input first and then copies,
 * enlarges or reduces, so the two scaling helpers rely on its checks. launcherIconSvg takes its
 * picture directly and merges equal pixels into rectangles. Pixels are stored row by row as
 * 0xAARRGGBB, with colours not premultiplied by alpha, and no state is kept between calls.
 */
#include "desktop/icon_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace sorori::desktop {

namespace {

std::uint32_t at(const rt::Picture& p, int x, int y) { return p.argb[static_cast<std::size_t>(y * p.width + x)]; }

rt::Picture blank(int size) {
  rt::Picture p;
  p.width = size;
  p.height = size;
  p.argb.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0u);
  return p;
}

rt::Picture enlarged(const rt::Picture& icon, int size) {
  // Integer division gives the largest whole factor, at least 1 because the caller sends only
  // icons that fit. 48 into 128 gives k = 2 and a margin of 16; 48 into 64 gives k = 1 and a
  // margin of 8.
  const int k = std::min(size / icon.width, size / icon.height);
  const int x0 = (size - icon.width * k) / 2, y0 = (size - icon.height * k) / 2;
  rt::Picture out = blank(size);
  for (int y = 0; y < icon.height * k; ++y) {
    for (int x = 0; x < icon.width * k; ++x) {
      out.argb[static_cast<std::size_t>((y0 + y) * size + x0 + x)] = at(icon, x / k, y / k);
    }
  }
  return out;
}

// How much of source pixel i lies in target pixel t, the source being n pixels and the
// target m: both on the same unit length, as a fraction of one source pixel.
double overlap(int i, int t, int n, int m) {
  // From 48 to 22 pixels, target pixel 0 spans 0 to 2.18 in source units, so source pixel 2 counts
  // with 0.18. Pixels that do not meet give 0.
  const double lo = std::max(static_cast<double>(i), static_cast<double>(t) * n / m);
  const double hi = std::min(static_cast<double>(i + 1), static_cast<double>(t + 1) * n / m);
  return std::max(0.0, hi - lo);
}

rt::Picture reduced(const rt::Picture& icon, int size) {
  rt::Picture out = blank(size);
  // Source pixels per target pixel, transparent ones included: 48 to 22 gives 2304 / 484, about
  // 4.76.
  const double area = static_cast<double>(icon.width) * icon.height / (static_cast<double>(size) * size);
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      double a = 0, r = 0, g = 0, b = 0;  // opacity-weighted sums
      // Start rounds down and end rounds up, so partly covered edge pixels are visited too. From
      // 48 to 22, tx = 1 visits source pixels 2 to 4.
      const int sx0 = tx * icon.width / size, sx1 = ((tx + 1) * icon.width + size - 1) / size;
      const int sy0 = ty * icon.height / size, sy1 = ((ty + 1) * icon.height + size - 1) / size;
      for (int sy = sy0; sy < sy1; ++sy) {
        const double wy = overlap(sy, ty, icon.height, size);
        for (int sx = sx0; sx < sx1; ++sx) {
          const double w = wy * overlap(sx, tx, icon.width, size);
          const std::uint32_t px = at(icon, sx, sy);
          const double alpha = w * (px >> 24) / 255.0;
          a += alpha;
          r += alpha * ((px >> 16) & 0xFF);
          g += alpha * ((px >> 8) & 0xFF);
          b += alpha * (px & 0xFF);
        }
      }
      // Nothing opaque was covered: the pixel stays transparent, and the divisions by a below
      // never see zero.
      if (a <= 0) continue;
      const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
      // Opacity is divided by the whole area but colour by the opacity sum. Half red, half
      // transparent therefore gives half-opaque pure red, not a darkened red.
      out.argb[static_cast<std::size_t>(ty * size + tx)] = channel(255.0 * a / area) << 24 | channel(r / a) << 16 |
                                                           channel(g / a) << 8 | channel(b / a);
    }
  }
  return out;
}

}  // namespace

rt::Picture launcherIcon(const rt::Picture& icon, int size) {
  // The count must match because at() indexes without a bounds check.
  if (icon.width <= 0 || icon.height <= 0 || icon.argb.size() != static_cast<std::size_t>(icon.width * icon.height)) {
    throw std::invalid_argument("launcherIcon: not a pixel picture");
  }
  if (size <= 0) throw std::invalid_argument("launcherIcon: size must be positive");
  if (size == icon.width && size == icon.height) return icon;
  if (size >= icon.width && size >= icon.height) return enlarged(icon, size);
  return reduced(icon, size);
}

rt::Picture smallLauncherIcon() {
  // One letter a pixel: the blue cross at the top left, the red one at the bottom right,
  // the E mark's yellow square between them, as the window icon lays them out.
  static constexpr const char* kRows[16] = {
      "....BB..........",  //
      "....BB..........",  //
      "....BB..........",  //
      "...NNNN.........",  //
      "BBBNNNNBBB......",  //
      "BBBNNNNBBB......",  //
      "...NNNN...RR....",  //
      "....BB.YY.RR....",  //
      "....BB.YY.RR....",  //
      "....BB...MMMM...",  //
      "......RRRMMMMRRR",  //
      "......RRRMMMMRRR",  //
      ".........MMMM...",  //
      "..........RR....",  //
      "..........RR....",  //
      "..........RR....",  //
  };
  rt::Picture p = blank(16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint32_t c = 0;
      switch (kRows[y][x]) {
        case 'B': c = 0xFF0000FFu; break;  // blue
        case 'N': c = 0xFF000080u; break;  // navy
        case 'R': c = 0xFFFF0000u; break;  // red
        case 'M': c = 0xFF800000u; break;  // maroon
        case 'Y': c = 0xFFFFFF00u; break;  // yellow
        // A dot leaves c at 0, fully transparent.
        default: break;
      }
      p.argb[static_cast<std::size_t>(y * 16 + x)] = c;
    }
  }
  return p;
}

std::string launcherIconSvg(const rt::Picture& icon) {
  std::string svg;
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                "shape-rendering=\"crispEdges\">\n",
                icon.width, icon.height, icon.width, icon.height);
  svg += buf;
  // Each run is grown downwards over the rows that repeat it exactly, so the table's
  // rectangles come out as single rectangles with no seams between rows.
  std::vector<bool> done(icon.argb.size(), false);
  for (int y = 0; y < icon.height; ++y) {
    // No step here: x jumps to the end of each run.
    for (int x = 0; x < icon.width;) {
      const std::uint32_t px = at(icon, x, y);
      int end = x + 1;
      while (end < icon.width && at(icon, end, y) == px) ++end;
      const unsigned alpha = px >> 24;
      // Testing the run's first pixel is enough, since rectangles only ever take whole runs.
      if (alpha != 0 && !done[static_cast<std::size_t>(y * icon.width + x)]) {
        const auto sameRun = [&](int row) {
          for (int i = x; i < end; ++i) {
            if (at(icon, i, row) != px || done[static_cast<std::size_t>(row * icon.width + i)]) return false;
          }
          // The run must also end at the same columns; a wider run of the same colour below starts
          // its own rectangle.
          return (x == 0 || at(icon, x - 1, row) != px) && (end == icon.width || at(icon, end, row) != px);
        };
        int bottom = y + 1;
        while (bottom < icon.height && sameRun(bottom)) ++bottom;
        for (int row = y; row < bottom; ++row) {
          for (int i = x; i < end; ++i) done[static_cast<std::size_t>(row * icon.width + i)] = true;
        }
        std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06X\"", x, y,
                      end - x, bottom - y, px & 0xFFFFFFu);
        svg += buf;
        // Opaque runs omit the attribute; alpha 0x80 is written as 0.502.
        if (alpha != 0xFF) {
          std::snprintf(buf, sizeof buf, " fill-opacity=\"%.4g\"", alpha / 255.0);
          svg += buf;
        }
        svg += "/>\n";
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace sorori::desktop
