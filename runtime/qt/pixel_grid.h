#pragma once

#include <QRect>
#include <QRectF>

namespace rt::qt {

// The one rule between the window system's physical pixels and the form's logical
// pixels at a device pixel ratio r: physical pixel p belongs to logical pixel
// round(p / r), halves rounded up. Drawing and hit-testing both follow it, so a physical
// pixel drawn as a block is a touch of that block and one drawn as path is not, at any
// ratio. (It is the rule Qt's X11 plugin hands positions over by: whole logical pixels,
// rounded from the physical ones; the renderer draws to match.) At ratio 1 it is the
// identity.

// The logical pixel of physical pixel `p`.
int logicalOfPhysical(int p, double ratio);

// The first physical pixel of logical pixel `x`: logical pixels [x0, x1) cover the
// physical pixels [physicalEdge(x0), physicalEdge(x1)).
int physicalEdge(int x, double ratio);

// The logical pixel of a position the window system reported in logical coordinates: a
// whole position stands for the physical pixels that round to it; a fractional one is
// exact, and the physical pixel under it decides.
int logicalOfPosition(double pos, double ratio);

// A logical pixel rectangle as the painter is to fill it on a device of `ratio`: its
// edges moved onto the physical pixel edges of the rule, so that filling it covers
// exactly the physical pixels that belong to it.
QRectF snapped(const QRect& logical, double ratio);

}  // namespace rt::qt
