#pragma once

// The whole program on a virtual clock, started on the title screen, for the screen tests.

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace sorori::test {

using ScreenHarness = ProgramHarness;

}  // namespace sorori::test
