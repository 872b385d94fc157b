#pragma once

#include <span>

#include "runtime/design.h"

namespace sorori {

// Design data of the course screen: 72 blocks, 17 labels and 24 timers in design order.
std::span<const rt::ControlDesign> courseDesign();

}  // namespace sorori
