#include "app/driver/script_driver.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "app/program.h"
#include "runtime/runtime.h"
#include "script/reader.h"

namespace sorori {

namespace {

void jsonString(std::ostream& os, std::string_view s) {
  os << '"';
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

void writeDump(const Program& program, std::ostream& os) {
  const rt::Runtime& runtime = program.runtime();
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

// Writes `text` to `out` and flushes it: the reason when the stream refuses it.
std::optional<std::string> writeOut(std::ostream& out, std::string_view text) {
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
  out.setstate(std::ios::badbit);
  return "the output stream refused it";
}

}  // namespace

ScriptDriver::ScriptDriver() = default;

std::string ScriptDriver::dump() const {
  std::ostringstream os;
  writeDump(program_, os);
  return std::move(os).str();
}

std::optional<scenario::Fault> ScriptDriver::run(const scenario::Command& c) {
  return scenario::carryOut(program_.runtime(), c);
}

int runScript(std::istream& in, std::ostream& out, std::ostream& err, std::string source) {
  ScriptDriver driver;
  scenario::Reader reader(in, std::move(source));
  const auto fail = [&](const scenario::Fault& f) {
    err << "sorori-script: " << f.describe() << '\n';
    return kExitScriptFault;
  };
  for (;;) {
    auto next = reader.next();
    if (const auto* f = std::get_if<scenario::Fault>(&next)) return fail(*f);
    const auto* c = std::get_if<scenario::Command>(&next);
    if (!c) break;
    if (c->verb == scenario::Verb::Dump) {
      if (auto why = writeOut(out, driver.dump())) {
        err << "sorori-script: line " << c->line << ": dump: cannot write the output: " << *why << '\n';
        return kExitWriteFault;
      }
    } else if (auto f = driver.run(*c)) {
      return fail(*f);
    }
  }
  if (auto why = writeOut(out, {})) {
    err << "sorori-script: cannot write the output: " << *why << '\n';
    return kExitWriteFault;
  }
  return kExitOk;
}

}  // namespace sorori
