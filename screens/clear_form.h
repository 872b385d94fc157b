#pragma once

#include <memory>

#include "frame/module1.h"
#include "runtime/runtime.h"

namespace sorori {

// The clear screen shows the seconds of the won run from the program's `module1`.
std::unique_ptr<rt::Form> makeClearForm(rt::Runtime& runtime, const Module1Data& module1);

}  // namespace sorori
