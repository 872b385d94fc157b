#pragma once

namespace rt::draw {

// The scales a surface shows the game at, where it is not shown at its own size: whole
// steps of 1/40, so that a small change of the room changes nothing, and the pixel rule
// (pixel_grid.h) at that scale decides every device pixel.
inline constexpr int kScaleSteps = 40;
inline constexpr double kLeastScale = 1.0 / kScaleSteps;

// The largest scale, in whole steps, at which `width` × `height` fit into `roomWidth` ×
// `roomHeight` (any one unit), and no more than `most`; never less than one step.
double fittingScale(double roomWidth, double roomHeight, double width, double height, double most);

}  // namespace rt::draw
