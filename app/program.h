#pragma once

#include "runtime/runtime.h"

namespace sorori {

// Makes the five screens known to the runtime by name.
void registerScreens(rt::Runtime& runtime);

// Program start: ElapsedSeconds is 0, and the title screen is loaded and shown.
void startProgram(rt::Runtime& runtime);

}  // namespace sorori
