#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/program.h"
#include "script/scenario.h"

namespace sorori {

// Exit statuses of the scenario driver.
inline constexpr int kExitOk = 0;
// Bad usage; the script cannot be opened or read; a line in fault; a command other than
// dump after the program has ended.
inline constexpr int kExitScriptFault = 2;
// The dumps could not be written.
inline constexpr int kExitWriteFault = 3;

// The whole program headless on a virtual clock, started on the title screen, carrying
// out scenario commands one at a time.
class ScriptDriver {
 public:
  ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Carries out `command` (a dump does nothing here: see dump()). Once the program has
  // ended, every command but dump is refused with a fault.
  std::optional<scenario::Fault> run(const scenario::Command& command);

  // The program's state as one line of JSON, line feed included.
  std::string dump() const;

  const Program& program() const { return program_; }

 private:
  HeadlessProgram program_;
};

// `value` as one line of the dump, line feed included: no blanks, the keys in their order,
// whole numbers in decimal, and strings with the quote, the backslash, line feed, carriage
// return and tab escaped by name, the other bytes below 0x20 as \u00XX, and every other
// byte as it is.
std::string dumpLine(const nlohmann::ordered_json& value);

// Runs the script read from `in` (see script/scenario.h), writing each dump to `out`
// as it comes and flushing it. A fault writes one line naming it to `err` and stops the
// run. `source` names the script in messages. Returns one of the exit statuses above.
int runScript(std::istream& in, std::ostream& out, std::ostream& err, std::string source = "the script");

}  // namespace sorori
