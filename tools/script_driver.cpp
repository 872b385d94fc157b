/*
 * Plays a scenario against one headless program: each line is cut at `#`, trimmed, split into
 * words and matched on its first word and exact word count. The matching branch checks its numbers
 * before it calls the runtime, so a refused line changes nothing. One program lives for the whole
 * call, so every command acts on the state the earlier ones left. The first line in fault stops
 * the script, and dumps already written stay in the output.
 */
#include "script_driver.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "runtime/runtime.h"

namespace sorori {

namespace {

// Blank input has to return before the subtraction below: with no first character found, substr
// would be asked to start at npos and would throw.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream is(s);
  for (std::string w; is >> w;) out.push_back(w);
  return out;
}

// The whole word must be the number: "12x" stops short of the end, "+5" is not taken by
// from_chars, and a value too big for 64 bits sets ec. Both bounds are inclusive.
std::optional<std::int64_t> integer(const std::string& s, std::int64_t lo, std::int64_t hi) {
  std::int64_t v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

void jsonString(std::ostream& os, std::string_view s) {
  os << '"';
  // Unsigned, so that bytes from 0x80 up do not compare as negative and land in the
  // control-character branch; they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': os << "\\\""; break;
      case '\\': os << "\\\\"; break;
      case '\n': os << "\\n"; break;
      case '\r': os << "\\r"; break;
      case '\t': os << "\\t"; break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          os << "\\u00" << hex[c >> 4] << hex[c & 15];
        } else {
          os << static_cast<char>(c);
        }
    }
  }
  os << '"';
}

const char* kindName(rt::ControlKind k) {
  switch (k) {
    case rt::ControlKind::Block: return "block";
    case rt::ControlKind::Label: return "label";
    case rt::ControlKind::Image: return "image";
    case rt::ControlKind::Timer: return "timer";
  }
  return "block";
}

void dump(const Program& program, std::ostream& os) {
  const rt::Runtime& runtime = program.runtime();
  // Once the program has ended there is no form to read: screen and window become null, controls
  // stays empty and vars holds ElapsedSeconds alone.
  const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
  os << "{\"t_ms\":" << runtime.now() << ",\"screen\":";
  if (f) {
    jsonString(os, f->name());
  } else {
    os << "null";
  }
  os << ",\"vars\":{\"ElapsedSeconds\":" << program.module1().ElapsedSeconds;
  if (f) {
    for (const rt::Variable& v : f->variables()) {
      // No first-item test is needed here, unlike for the controls, because ElapsedSeconds already
      // stands before the form's variables.
      os << ',';
      jsonString(os, v.name);
      os << ':' << v.read();
    }
  }
  os << "},\"controls\":[";
  if (f) {
    bool first = true;
    for (const auto& c : f->controls()) {
      if (!first) os << ',';
      first = false;
      os << "{\"name\":";
      jsonString(os, c->displayName());
      os << ",\"kind\":\"" << kindName(c->kind()) << '"';
      if (c->kind() == rt::ControlKind::Timer) {
        os << ",\"enabled\":" << (c->Enabled ? "true" : "false") << ",\"interval\":" << c->Interval.get();
      } else {
        os << ",\"left\":" << c->Left.get() << ",\"top\":" << c->Top.get() << ",\"width\":" << c->Width.get()
           << ",\"height\":" << c->Height.get() << ",\"visible\":" << (c->Visible ? "true" : "false")
           << ",\"caption\":";
        jsonString(os, c->Caption.get());
        os << ",\"backcolor\":\"" << rt::formatColour(c->BackColor) << '"';
      }
      os << '}';
    }
  }
  os << "],\"window\":";
  if (f) {
    os << "{\"width\":" << f->Width.get() << ",\"height\":" << f->Height.get() << '}';
  } else {
    os << "null";
  }
  os << "}\n";
}

}  // namespace

int runScript(std::istream& in, std::ostream& out, std::ostream& err) {
  HeadlessProgram program;
  rt::Runtime& runtime = program.runtime();

  constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
  constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMaxSpan = std::int64_t{1} << 40;  // milliseconds: some 35 years

  std::string raw;
  // The count goes up in the loop header, so skipped blank and comment lines still count and a
  // message names the real line.
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    // Without a `#`, find gives npos and substr keeps the whole line. The mark needs no space
    // before it: "wait 5#x" is read as "wait 5".
    const std::string line = trim(std::string_view(raw).substr(0, raw.find('#')));
    if (line.empty()) continue;
    const std::vector<std::string> w = words(line);
    const std::string& cmd = w[0];
    const auto fail = [&](std::string_view why) {
      err << "sorori-script: line " << lineNo << ": " << why << ": " << trim(raw) << '\n';
      return 2;
    };
    const auto args = [&](std::size_t n) { return w.size() == n + 1; };

    // Must come before the ended test, since a dump is still allowed after the program has ended.
    if (cmd == "dump" && args(0)) {
      dump(program, out);
      continue;
    }
    if (runtime.ended()) {
      // Only a dump with extra words gets this far, so it is reported as unreadable, not as coming
      // too late.
      if (cmd == "dump") return fail("cannot read the line");
      return fail("the program has ended");
    }
    if (cmd == "tick" && args(1)) {
      // Dividing the limit by the period keeps the product below within kMaxSpan, so it cannot
      // overflow.
      const auto n = integer(w[1], 1, kMaxSpan / rt::Runtime::kMinimumTimerPeriodMs);
      if (!n) return fail("cannot read the line");
      runtime.runFor(*n * rt::Runtime::kMinimumTimerPeriodMs);
    } else if (cmd == "wait" && args(1)) {
      const auto ms = integer(w[1], 0, kMaxSpan);
      if (!ms) return fail("cannot read the line");
      runtime.runFor(*ms);
    } else if ((cmd == "move" || cmd == "click") && args(2)) {
      const auto x = integer(w[1], kIntMin, kIntMax);
      const auto y = integer(w[2], kIntMin, kIntMax);
      if (!x || !y) return fail("cannot read the line");
      // The move goes first because press and release carry no position of their own.
      runtime.mouseMove(static_cast<int>(*x), static_cast<int>(*y));
      if (cmd == "click") {
        runtime.mousePress();
        runtime.mouseRelease();
      }
    } else if (cmd == "press" && args(0)) {
      runtime.mousePress();
    } else if (cmd == "release" && args(0)) {
      runtime.mouseRelease();
    } else if (cmd == "resize" && args(2)) {
      const auto ww = integer(w[1], 0, kIntMax);
      const auto hh = integer(w[2], 0, kIntMax);
      if (!ww || !hh) return fail("cannot read the line");
      runtime.userResize(static_cast<int>(*ww), static_cast<int>(*hh));
    } else if (cmd == "close" && args(0)) {
      runtime.userClose();
    } else {
      return fail("cannot read the line");
    }
  }
  return 0;
}

}  // namespace sorori
