#pragma once

#include <span>

#include "runtime/layout.h"

namespace sorori {

// Design data of the course screen: 72 blocks, 17 labels and 24 timers in layout order.
std::span<const rt::ControlSpec> courseLayout();

}  // namespace sorori
