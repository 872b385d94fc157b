#pragma once

#include <memory>

#include "runtime/runtime.h"

namespace sorori {

std::unique_ptr<rt::Form> makeCourseForm(rt::Runtime& runtime);

}  // namespace sorori
