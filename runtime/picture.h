#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// A picture as the forms hold it. Either pixels held in memory (the window icon) or the
// name of an image resource that the window host loads (the how-to pictures); the
// runtime itself never decodes an image.
struct Picture {
  std::string resource;                // host resource name, e.g. ":/assets/howto1.png"
  int width = 0;                       // pixels
  int height = 0;                      // pixels
  std::vector<std::uint32_t> argb;     // width * height pixels, 0xAARRGGBB, row by row

  bool empty() const { return resource.empty() && argb.empty(); }
  friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace rt
