// libFuzzer target over the scenario driver's input: any bytes as a script, run headless
// from the title screen. Besides the sanitizers' own checks, every run must end with one
// of the driver's statuses, and a fault must be one short line of printable text naming
// the same line the scenario reader names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/driver/script_driver.h"
#include "script/reader.h"

namespace {

// A script that asks for more virtual time than this in all is only read, not run, so
// that every input takes a few milliseconds: the driver's speed is not what is fuzzed.
constexpr std::int64_t kBudgetMs = 10 * 60 * 1000;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "script_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The fault line on stderr: one line, short, with no byte a terminal would obey.
void checkFaultLine(const std::string& err) {
  if (err.empty() || err.back() != '\n') fail("a fault line without its line feed", err);
  if (err.find('\n') != err.size() - 1) fail("more than one line on stderr", err);
  if (err.rfind("sorori-script: ", 0) != 0) fail("a fault line without the driver's name", err);
  if (err.size() > 400) fail("a fault line longer than 400 bytes", err);
  for (std::size_t i = 0; i + 1 < err.size(); ++i) {
    const auto c = static_cast<unsigned char>(err[i]);
    if (c < 0x20 || c == 0x7F) fail("a control byte in a fault line", err);
    // The one-byte C1 controls appear only inside the UTF-8 text they belong to.
    if (c == 0xC2 && i + 1 < err.size() && static_cast<unsigned char>(err[i + 1]) < 0xA0) {
      fail("a C1 control in a fault line", err);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);

  // The reader alone: the commands up to the first fault.
  std::istringstream parseIn(script);
  sorori::scenario::Reader reader(parseIn, "the script");
  std::int64_t spanMs = 0;
  std::int64_t faultLine = -1;  // none
  for (;;) {
    auto next = reader.next();
    if (const auto* c = std::get_if<sorori::scenario::Command>(&next)) {
      spanMs += c->spanMs();
    } else if (const auto* f = std::get_if<sorori::scenario::Fault>(&next)) {
      faultLine = f->line;
      break;
    } else {
      break;
    }
  }
  if (spanMs > kBudgetMs) return 0;

  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = sorori::runScript(in, out, err);
  const std::string e = err.str();
  if (status == sorori::kExitOk) {
    if (!e.empty()) fail("status 0 with a message", e);
    if (faultLine >= 0) fail("status 0 for a script the reader faults", e);
  } else if (status == sorori::kExitScriptFault) {
    checkFaultLine(e);
    // The driver stops at the reader's fault, or earlier at a command after the end.
    if (e.find("the program has ended") == std::string::npos) {
      const std::string at = faultLine > 0 ? "sorori-script: line " + std::to_string(faultLine) + ": " : "";
      if (faultLine < 0 || e.rfind(at, 0) != 0) fail("the driver and the reader disagree", e);
    }
  } else {
    fail("an exit status that writing to memory cannot give", std::to_string(status));
  }
  // Only dumps on stdout, one JSON object a line.
  const std::string o = out.str();
  constexpr std::string_view kDumpStart = "{\"t_ms\":";
  for (std::size_t b = 0; b < o.size();) {
    const std::size_t n = o.find('\n', b);
    if (n == std::string::npos) fail("a dump without its line feed", o.substr(b, 200));
    if (o.compare(b, kDumpStart.size(), kDumpStart) != 0 || o[n - 1] != '}') fail("a line on stdout that is no dump", o.substr(b, 200));
    b = n + 1;
  }
  return 0;
}
