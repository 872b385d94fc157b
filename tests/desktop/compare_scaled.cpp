// sorori-compare-scaled PLAIN.ppm SCALED.ppm RATIO X Y BORDER: holds a screenshot of the
// game's window shown at a scale (SCALED) against one at the game's own size (PLAIN)
// under the one pixel rule: device pixel (x, y) of SCALED shows design pixel
// (logicalOfPhysical(x - X, RATIO), logicalOfPhysical(y - Y, RATIO)). Every device pixel
// off the game must be BORDER (RRGGBB); every one whose design pixel lies amid a plain
// area of PLAIN (its neighbours two pixels about all the same colour) must be that
// colour; elsewhere (the edges of text, drawn anew at its size) it may differ. Prints the
// counts; exit 0 when both hold, 1 when not, 2 on bad input.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/draw/pixel_grid.h"

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  unsigned at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * w + x);
    return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  }
};

bool readPpm(const char* path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> img.w >> img.h >> max) || magic != "P6" || max != 255 || img.w <= 0 || img.h <= 0) return false;
  in.get();
  img.rgb.resize(3 * static_cast<std::size_t>(img.w) * img.h);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size())));
}

}  // namespace

int main(int argc, char** argv) {
  Image plain, scaled;
  if (argc != 7 || !readPpm(argv[1], plain) || !readPpm(argv[2], scaled)) {
    std::fprintf(stderr, "usage: sorori-compare-scaled PLAIN.ppm SCALED.ppm RATIO X Y BORDER\n");
    return 2;
  }
  const double ratio = std::atof(argv[3]);
  const int ox = std::atoi(argv[4]), oy = std::atoi(argv[5]);
  const unsigned border = static_cast<unsigned>(std::strtoul(argv[6], nullptr, 16));
  const auto plainArea = [&](int qx, int qy) {
    const unsigned c = plain.at(qx, qy);
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = qx + dx, y = qy + dy;
        if (x < 0 || y < 0 || x >= plain.w || y >= plain.h || plain.at(x, y) != c) return false;
      }
    }
    return true;
  };
  long borderPixels = 0, borderWrong = 0, plainPixels = 0, plainWrong = 0, edgePixels = 0, edgeSame = 0;
  for (int y = 0; y < scaled.h; ++y) {
    for (int x = 0; x < scaled.w; ++x) {
      const int qx = rt::draw::logicalOfPhysical(x - ox, ratio), qy = rt::draw::logicalOfPhysical(y - oy, ratio);
      const unsigned c = scaled.at(x, y);
      if (qx < 0 || qy < 0 || qx >= plain.w || qy >= plain.h) {
        ++borderPixels;
        if (c != border) ++borderWrong;
      } else if (plainArea(qx, qy)) {
        ++plainPixels;
        if (c != plain.at(qx, qy)) {
          if (plainWrong < 5) std::printf("  (%d, %d) is %06X, design pixel (%d, %d) %06X\n", x, y, c, qx, qy, plain.at(qx, qy));
          ++plainWrong;
        }
      } else {
        ++edgePixels;
        if (c == plain.at(qx, qy)) ++edgeSame;
      }
    }
  }
  std::printf("border %ld px, %ld not the border; amid plain areas %ld px, %ld differ; at edges %ld px, %.1f %% the same\n",
              borderPixels, borderWrong, plainPixels, plainWrong, edgePixels,
              edgePixels ? 100.0 * static_cast<double>(edgeSame) / static_cast<double>(edgePixels) : 100.0);
  return borderWrong == 0 && plainWrong == 0 ? 0 : 1;
}
