#include "app/runs/replay_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>

#include "app/driver/script_driver.h"
#include "script/fd_streams.h"
#include "script/reader.h"
#include "script/text.h"

namespace sorori {

ReplayScript timeline(const std::vector<scenario::Command>& commands) {
  ReplayScript script;
  std::int64_t t = 0;
  for (const scenario::Command& c : commands) {
    switch (c.verb) {
      case scenario::Verb::Tick:
      case scenario::Verb::Wait: t += c.spanMs(); break;
      case scenario::Verb::Dump: break;
      default: script.steps.push_back({t, c});
    }
  }
  script.end = t;
  return script;
}

std::variant<ReplayScript, std::string> loadReplay(const std::string& path) {
  const std::string source = scenario::shownName(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + source + ": " + std::strerror(errno);
  FdInput buf(fd);
  std::istream in(&buf);
  auto read = readReplay(in, source);
  ::close(fd);
  return read;
}

std::variant<ReplayScript, std::string> readReplay(std::istream& in, const std::string& source) {
  auto read = scenario::readScript(in, source);
  if (const auto* f = std::get_if<scenario::Fault>(&read)) return f->describe();
  const auto& commands = std::get<std::vector<scenario::Command>>(read);
  // What the driver refuses only as it runs (a command after the program has ended).
  ScriptDriver driver;
  for (const scenario::Command& c : commands) {
    if (auto f = driver.run(c)) return f->describe();
  }
  return timeline(commands);
}

}  // namespace sorori
