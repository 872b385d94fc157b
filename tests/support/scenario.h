#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/json.h"

namespace sorori::test {

// The outcome of one run of the scenario driver.
struct ScriptResult {
  int exitCode = 0;
  std::string out;
  std::string err;
  std::vector<Json> dumps;  // every dump line, parsed
};

ScriptResult runScenario(std::string_view script);

// The control named `name` ("Command1(7)", "Timer1") in a dump; a null Json if absent.
const Json& control(const Json& dump, std::string_view name);

// Reads `PATH` of a dump: "t_ms", "screen", "vars.NAME", "window.width", "CONTROL.FIELD".
// Sets `found` to false when the path names nothing.
const Json& lookup(const Json& dump, std::string_view path, bool& found);

// Checks the `#> PATH OP VALUE` expectations of a scenario against its run; each failure
// is one message naming the script line.
std::vector<std::string> checkExpectations(std::string_view script, const ScriptResult& result);

}  // namespace sorori::test
