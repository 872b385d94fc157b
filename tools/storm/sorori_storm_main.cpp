// sorori-storm [--seed N] [--events N] [--plan SCRIPT] [--script FILE]
//
// Throws a storm of random input at the whole game headless on the virtual clock and
// checks the game's invariants after every event (see tools/storm/storm.h). The same seed
// gives the same storm, so a failure is replayed exactly by running the same command
// again; with --script the failing program run is also written out as a scenario for
// sorori-script. --plan names a scenario (the planned winning run) that the storm plays
// from the title now and then up to a random point.
// Exit status: 0 every invariant held; 1 one broke; 2 bad usage or an unreadable plan;
// 3 every invariant held, but the line saying so could not be written.

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "script/fd_streams.h"
#include "script/open_file.h"
#include "script/reader.h"
#include "script/text.h"
#include "cli/command_line.h"
#include "tools/storm/storm.h"

namespace {

using sorori::scenario::shown;
using sorori::scenario::shownName;

constexpr const char* kUsage = "usage: sorori-storm [--seed N] [--events N] [--plan SCRIPT] [--script FILE]\n";

int usage(const std::string& why) {
  std::cerr << "sorori-storm: " << why << "\n" << kUsage;
  return 2;
}

// The words for a command line CLI11 did not take: the house's, or the storm's own for a value.
int refused(const CLI::ParseError& e) { return usage(sorori::cli::fault(e)); }

}  // namespace

int main(int argc, char** argv) {
  // Output into a pipe whose reader has gone is a failed write, reported as one, not a kill.
  std::signal(SIGPIPE, SIG_IGN);
  std::uint64_t seed = 1, events = 100000;
  std::string planPath, scriptPath;
  CLI::App app("Throws a storm of random input at the whole game of sorori-maze, headless on the virtual\n"
               "clock, and checks the game's invariants after every event. The same seed gives the same storm.",
               "sorori-storm");
  sorori::cli::useHouseHelp(app, kUsage,
                            "Exit status: 0 every invariant held; 1 one broke; 2 bad usage or an unreadable plan;\n"
                            "3 every invariant held, but the line saying so could not be written.\n");
  // A value's fault is named in the storm's own words; the last of an option given twice counts.
  const auto number = [](const char* option, std::uint64_t& into, std::uint64_t max, const char* wants) {
    return [=, &into](const std::string& value) {
      if (!sorori::cli::wholeNumber(value, into, max)) {
        throw CLI::ValidationError(std::string(option) + " wants " + wants + ", not " + shown(value));
      }
    };
  };
  app.add_option_function<std::string>("--seed", number("--seed", seed, UINT64_MAX, "a whole number"),
                                       "the storm to throw (1 unless given)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option_function<std::string>("--events", number("--events", events, std::uint64_t{1} << 40,
                                                          "a whole number up to 2^40"),
                                       "how many events (100000 unless given)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--plan", planPath, "a scenario (the planned winning run) played from the title now and then")
      ->type_name("SCRIPT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--script", scriptPath, "on a failure, write the failing program run to FILE as a scenario")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // What is not the storm's is named in its own words.
  app.allow_extras();
  if (const auto stop = sorori::cli::parse(app, argc, argv, refused, 3)) return *stop;
  if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
    return usage(sorori::cli::unknownArgument(extra.front()));
  }

  std::vector<sorori::storm::Event> plan;
  if (!planPath.empty()) {
    // A FIFO or a device is refused at once: opening one that nobody writes would wait for ever.
    std::string why;
    const int fd = sorori::openFileForReading(planPath.c_str(), why, sorori::StandardInput::NotOffered);
    if (fd < 0) return usage("cannot open the plan " + shownName(planPath) + ": " + why);
    sorori::FdInput buf(fd);
    std::istream in(&buf);
    auto read = sorori::scenario::readScript(in, shownName(planPath));
    ::close(fd);
    if (auto* fault = std::get_if<sorori::scenario::Fault>(&read)) return usage("the plan: " + fault->describe());
    plan = std::get<std::vector<sorori::scenario::Command>>(std::move(read));
  }

  sorori::storm::Storm storm(seed, std::move(plan));
  const auto failure = storm.run(static_cast<std::int64_t>(events));
  const sorori::storm::Stats s = storm.stats();
  std::cout << "sorori-storm: seed " << seed << ": " << s.events << " events (" << s.planEvents
            << " from the plan) over " << s.programs << " program runs, " << static_cast<double>(s.virtualMs) / 3600000.0
            << " virtual hours; events per screen:";
  for (const auto& [screen, n] : s.screens) std::cout << ' ' << screen << ' ' << n;
  std::cout << '\n' << std::flush;
  if (!failure && !std::cout) {
    std::cerr << "sorori-storm: cannot write to standard output\n";
    return 3;
  }
  if (!failure) return 0;

  std::cerr << "sorori-storm: an invariant broke at " << failure->describe() << '\n'
            << "replay: sorori-storm --seed " << seed << " --events " << failure->event
            << (planPath.empty() ? "" : " --plan " + planPath) << '\n';
  if (!scriptPath.empty()) {
    std::ofstream out(scriptPath);
    out << "# sorori-storm seed " << seed << ": the program run up to event " << failure->event << "\n"
        << failure->script << "dump\n";
    if (!out.flush()) std::cerr << "sorori-storm: cannot write " << shownName(scriptPath) << '\n';
  }
  return 1;
}
