/*
 * Plays a scenario on a headless program and writes the program's state as lines of JSON where the
 * script asks for it. runScript takes commands from the reader one by one: a dump is built by
 * state, turned into text by dumpLine and sent by writeOut, while other commands act on the
 * driver's program. All of them share that one program, so each dump shows the effect of the
 * commands before it. The first fault or failed write ends the run with its exit status, and dumps
 * already flushed stay written.
 */
#include "app/driver/script_driver.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/program.h"
#include "runtime/runtime.h"
#include "script/reader.h"

namespace sorori {

namespace {

using Json = nlohmann::ordered_json;

// A string as the dump writes it: the quote, the backslash, line feed, carriage return and
// tab escaped by name, every other byte below 0x20 as \u00XX in lower-case hex, and every
// other byte, UTF-8 or not, as it is.
void writeString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Walks the value recursively, so nested strings and keys reach writeString too. The library's own
// dump throws by default on a string that is not valid UTF-8; here it only gets values that are
// not strings, objects or arrays.
void writeJson(std::string& out, const Json& j) {
  if (j.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : j.items()) {
      if (!first) out += ',';
      first = false;
      writeString(out, key);
      out += ':';
      writeJson(out, value);
    }
    out += '}';
  } else if (j.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& value : j) {
      if (!first) out += ',';
      first = false;
      writeJson(out, value);
    }
    out += ']';
  } else if (j.is_string()) {
    writeString(out, j.get_ref<const std::string&>());
  } else {
    out += j.dump();  // null, true, false and the whole numbers
  }
}

const char* kindName(rt::ControlKind k) {
  switch (k) {
    case rt::ControlKind::Block: return "block";
    case rt::ControlKind::Label: return "label";
    case rt::ControlKind::Image: return "image";
    case rt::ControlKind::Timer: return "timer";
  }
  // Reached only by a value outside the enumerators, since the switch covers each one it names and
  // has no default.
  return "block";
}

// The program's state, its keys in the order the dump writes them.
Json state(const Program& program) {
  const rt::Runtime& runtime = program.runtime();
  // Once the program has ended there is no form to describe: screen and window become null, the
  // controls an empty array, and ElapsedSeconds is the only variable left. A dump therefore still
  // works at that point.
  const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
  Json vars = {{"ElapsedSeconds", program.module1().ElapsedSeconds}};
  Json controls = Json::array();
  if (f) {
    // The ordered object appends a new name at the end, so variables come out in the form's order
    // after ElapsedSeconds. A name already present would have its value replaced in its old
    // position.
    for (const rt::Variable& v : f->variables()) vars[v.name] = v.read();
    for (const auto& c : f->controls()) {
      Json control = {{"name", c->displayName()}, {"kind", kindName(c->kind())}};
      if (c->kind() == rt::ControlKind::Timer) {
        control["enabled"] = static_cast<bool>(c->Enabled);
        control["interval"] = c->Interval.get();
      } else {
        control["left"] = c->Left.get();
        control["top"] = c->Top.get();
        control["width"] = c->Width.get();
        control["height"] = c->Height.get();
        control["visible"] = static_cast<bool>(c->Visible);
        control["caption"] = c->Caption.get();
        control["backcolor"] = rt::formatColour(c->BackColor);
      }
      controls.push_back(std::move(control));
    }
  }
  Json dump = Json::object();
  dump["t_ms"] = runtime.now();
  dump["screen"] = f ? Json(f->name()) : Json(nullptr);
  dump["vars"] = std::move(vars);
  dump["controls"] = std::move(controls);
  dump["window"] = f ? Json{{"width", f->Width.get()}, {"height", f->Height.get()}} : Json(nullptr);
  return dump;
}

}  // namespace

std::string dumpLine(const nlohmann::ordered_json& value) {
  std::string out;
  writeJson(out, value);
  out += '\n';
  return out;
}

namespace {

// Writes `text` to `out` and flushes it: the reason when the stream refuses it.
std::optional<std::string> writeOut(std::ostream& out, std::string_view text) {
  // The buffer is used directly because ostream::write would catch an exception from it and keep
  // only the bad bit, losing the reason. Here a std::system_error gives its message to the caller.
  std::streambuf* buf = out.rdbuf();
  try {
    if (buf && buf->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
                   static_cast<std::streamsize>(text.size()) &&
        buf->pubsync() == 0) {
      return std::nullopt;
    }
  } catch (const std::system_error& e) {
    out.setstate(std::ios::badbit);
    return e.code().message();
  }
  // Reached when there is no buffer, when fewer bytes were taken than given, or when the flush
  // failed. Both failure paths mark the stream bad, so later users of it can tell.
  out.setstate(std::ios::badbit);
  return "the output stream refused it";
}

}  // namespace

ScriptDriver::ScriptDriver() = default;

std::string ScriptDriver::dump() const { return dumpLine(state(program_)); }

std::optional<scenario::Fault> ScriptDriver::run(const scenario::Command& c) {
  return scenario::carryOut(program_.runtime(), c);
}

int runScript(std::istream& in, std::ostream& out, std::ostream& err, std::string source) {
  ScriptDriver driver;
  scenario::Reader reader(in, std::move(source));
  // Serves both a line the reader cannot give and a command the program refuses, so the two end
  // with the same message form and status.
  const auto fail = [&](const scenario::Fault& f) {
    err << "sorori-script: " << f.describe() << '\n';
    return kExitScriptFault;
  };
  for (;;) {
    auto next = reader.next();
    if (const auto* f = std::get_if<scenario::Fault>(&next)) return fail(*f);
    const auto* c = std::get_if<scenario::Command>(&next);
    // Neither a fault nor a command means that the script is at its end.
    if (!c) break;
    // Dumps are handled here because driver.run has no output stream to write to.
    if (c->verb == scenario::Verb::Dump) {
      if (auto why = writeOut(out, driver.dump())) {
        err << "sorori-script: line " << c->line << ": dump: cannot write the output: " << *why << '\n';
        return kExitWriteFault;
      }
    } else if (auto f = driver.run(*c)) {
      return fail(*f);
    }
  }
  // Empty text writes nothing but still flushes, so a script without a single dump also reports an
  // output that cannot be used.
  if (auto why = writeOut(out, {})) {
    err << "sorori-script: cannot write the output: " << *why << '\n';
    return kExitWriteFault;
  }
  return kExitOk;
}

}  // namespace sorori
