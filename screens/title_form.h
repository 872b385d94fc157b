/*
 * Hands out the start-up screen as a form the caller owns.
 */
#pragma once

#include <memory>

#include "runtime/runtime.h"

namespace sorori {

std::unique_ptr<rt::Form> makeTitleForm(rt::Runtime& runtime);

}  // namespace sorori
