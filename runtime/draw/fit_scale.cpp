#include "runtime/draw/fit_scale.h"

#include <algorithm>
#include <cmath>

namespace rt::draw {

double fittingScale(double roomWidth, double roomHeight, double width, double height, double most) {
  if (width <= 0 || height <= 0) return std::max(kLeastScale, most);
  const double s = std::min(roomWidth / width, roomHeight / height);
  // A room that holds the game exactly at a step holds it at that step, whatever the
  // rounding of the division.
  const double steps = std::floor(s * kScaleSteps + 1e-9);
  return std::clamp(steps / kScaleSteps, kLeastScale, std::max(kLeastScale, most));
}

}  // namespace rt::draw
