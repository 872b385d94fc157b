#pragma once

#include "runtime/picture.h"

namespace sorori {

// The 48 x 48 window icon shared by all screens: the two crosses and the E mark on a
// transparent ground, in the 16-colour palette.
rt::Picture windowIcon();

}  // namespace sorori
