/*
 * Turns scenario commands into inputs stamped with program time: ticks and waits add their span to
 * the clock, and dumps are left out. checkReplay() also runs each command on the headless driver,
 * and readReplay() collects what it hands out; timeline() takes commands already read and just
 * adds up the times.
 */
#include "app/runs/replay_script.h"

#include <istream>

#include "app/driver/script_driver.h"
#include "script/reader.h"

namespace sorori {

bool advancesTime(const scenario::Command& c) {
  return c.verb == scenario::Verb::Tick || c.verb == scenario::Verb::Wait;
}

std::variant<std::int64_t, std::string> checkReplay(std::istream& in, const std::string& source,
                                                    const std::function<void(const ReplayStep&)>& step) {
  scenario::Reader reader(in, source);
  ScriptDriver driver;
  std::int64_t t = 0;
  for (;;) {
    auto next = reader.next();
    if (const auto* f = std::get_if<scenario::Fault>(&next)) return f->describe();
    if (std::holds_alternative<std::monostate>(next)) return t;
    const scenario::Command& c = std::get<scenario::Command>(next);
    // The driver runs the command before `step` gets it, so a refused one is not handed out; the
    // inputs before it already were.
    if (auto f = driver.run(c)) return f->describe();
    if (advancesTime(c)) {
      t += c.spanMs();
    } else if (c.verb != scenario::Verb::Dump && step) {
      step(ReplayStep{t, c});
    }
  }
}

std::variant<ReplayScript, std::string> readReplay(std::istream& in, const std::string& source) {
  ReplayScript script;
  auto checked = checkReplay(in, source, [&script](const ReplayStep& s) { script.steps.push_back(s); });
  if (auto* why = std::get_if<std::string>(&checked)) return std::move(*why);
  script.end = std::get<std::int64_t>(checked);
  return script;
}

ReplayScript timeline(const std::vector<scenario::Command>& commands) {
  ReplayScript script;
  std::int64_t t = 0;
  for (const scenario::Command& c : commands) {
    if (advancesTime(c)) {
      // After spans of 120 and 30 ms, the next input gets t = 150.
      t += c.spanMs();
    } else if (c.verb != scenario::Verb::Dump) {
      script.steps.push_back({t, c});
    }
  }
  script.end = t;
  return script;
}

}  // namespace sorori
