/*
 * Hands out the screen of a lost run as an owned form.
 */
#pragma once

#include <memory>

#include "runtime/runtime.h"

namespace sorori {

std::unique_ptr<rt::Form> makeGameOverForm(rt::Runtime& runtime);

}  // namespace sorori
