/*
 * Runs scenario scripts in-process through runScript and checks their dumps against the `#>` lines
 * in the same script. runScenario captures both output streams and parses the dumps;
 * checkExpectations then walks the script again, counting dump commands to pair each expectation
 * with the latest dump before it, and judges it with lookup and compare. Both need the same script
 * text, or expectations meet the wrong dumps.
 */
#include "tests/support/scenario.h"

#include <sstream>

#include <variant>

#include "app/driver/script_driver.h"
#include "script/scenario.h"
#include "script/text.h"

namespace sorori::test {

namespace {

using scenario::trim;

// Equality takes values of any type, and different types are unequal. Ordering needs two numbers
// and is false otherwise, as is an unknown operator.
bool compare(const Json& actual, std::string_view op, const Json& expected) {
  if (op == "=") return actual == expected;
  if (op == "!=") return !(actual == expected);
  if (!actual.isNumber() || !expected.isNumber()) return false;
  const double a = actual.asNumber(), e = expected.asNumber();
  if (op == "<") return a < e;
  if (op == "<=") return a <= e;
  if (op == ">") return a > e;
  if (op == ">=") return a >= e;
  return false;
}

}  // namespace

ScriptResult runScenario(std::string_view script) {
  std::istringstream in{std::string(script)};
  std::ostringstream out, err;
  ScriptResult r;
  r.exitCode = runScript(in, out, err);
  r.out = out.str();
  r.err = err.str();
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // A line that is not JSON is skipped. Dumps written before a failing command are kept, so a
    // nonzero exit code can come with dumps.
    if (auto j = Json::parse(line)) r.dumps.push_back(std::move(*j));
  }
  return r;
}

const Json& control(const Json& dump, std::string_view name) {
  static const Json kNull;
  if (!dump["controls"].isArray()) return kNull;
  for (const Json& c : dump["controls"].asArray()) {
    if (c["name"].isString() && c["name"].asString() == name) return c;
  }
  return kNull;
}

const Json& lookup(const Json& dump, std::string_view path, bool& found) {
  found = true;
  if (path == "t_ms" || path == "screen") return dump[path];
  // The last dot splits the path: `Command1(7).left` gives the owner `Command1(7)` and the field
  // `left`.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    found = false;
    return dump["none"];
  }
  const std::string_view head = path.substr(0, dot), field = path.substr(dot + 1);
  const Json* owner = nullptr;
  if (head == "vars" || head == "window") {
    owner = &dump[head];
  } else {
    owner = &control(dump, head);
  }
  // has() is false on a null owner, so an unknown control, or the null window of an ended program,
  // counts as not found.
  found = owner->has(field);
  return (*owner)[field];
}

std::vector<std::string> checkExpectations(std::string_view script, const ScriptResult& result) {
  std::vector<std::string> failures;
  std::istringstream in{std::string(script)};
  int dumps = 0, lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line(trim(raw));
    const auto fail = [&](const std::string& why) {
      failures.push_back("line " + std::to_string(lineNo) + " `" + line + "`: " + why);
    };
    if (line.rfind("#>", 0) == 0) {
      std::istringstream ex(line.substr(2));
      std::string path, op;
      ex >> path >> op;
      std::string rest;
      std::getline(ex, rest);
      // VALUE is JSON, so strings need their quotes. The check below asks only whether it parsed,
      // which lets `= null` be expected.
      const auto expected = Json::parse(trim(rest));
      if (path.empty() || op.empty() || !expected) {
        fail("cannot read the expectation");
        continue;
      }
      // dumps counts the dump commands passed so far, so the latest one is at dumps - 1: after
      // `dump`, `wait 20`, `dump`, the expectation reads index 1. A run that stopped early has
      // fewer dumps than the script asks for, and its later expectations fail here instead of
      // indexing past the end.
      if (dumps == 0 || dumps > static_cast<int>(result.dumps.size())) {
        fail("no dump to check");
        continue;
      }
      bool found = false;
      const Json& actual = lookup(result.dumps[static_cast<std::size_t>(dumps - 1)], path, found);
      if (!found) {
        fail("the dump has no " + path);
      } else if (!compare(actual, op, *expected)) {
        fail("found " + actual.str());
      }
      continue;
    }
    const auto parsed = scenario::parseLine(raw, lineNo);
    // The language's own parser does the counting, so a dump with blanks or a trailing comment
    // counts just as it does in the driver.
    if (const auto* c = std::get_if<scenario::Command>(&parsed); c && c->verb == scenario::Verb::Dump) ++dumps;
  }
  return failures;
}

}  // namespace sorori::test
