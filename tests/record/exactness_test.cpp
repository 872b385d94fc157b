// A game played "in a window" (inputs at jittered real times, timers woken late, the
// machine frozen for a while) and recorded; the recording replayed by the scenario driver
// must show the same game after every input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/program.h"
#include "app/record/recorder.h"
#include "frame/screen_flow.h"
#include "runtime/logical_clock.h"
#include "runtime/runtime.h"
#include "script/reader.h"
#include "script/reader.h"
#include "tests/support/scenario.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;
using test::Json;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A user's input at its instant of the scenario (ms from its start).
struct Gesture {
  scenario::Verb verb;  // move, press, release, resize or close
  std::int64_t t;
  int x = 0, y = 0;
};

// The inputs of a scenario with their instants (a click is its move, press and release).
std::vector<Gesture> gestures(const std::string& script) {
  std::istringstream in(script);
  auto read = scenario::readScript(in, "the scenario");
  std::vector<Gesture> out;
  if (const auto* f = std::get_if<scenario::Fault>(&read)) {
    ADD_FAILURE() << f->describe();
    return out;
  }
  std::int64_t t = 0;
  for (const scenario::Command& c : std::get<std::vector<scenario::Command>>(read)) {
    t += c.spanMs();
    switch (c.verb) {
      case scenario::Verb::Click:
        out.push_back({scenario::Verb::Move, t, c.x, c.y});
        out.push_back({scenario::Verb::Press, t});
        out.push_back({scenario::Verb::Release, t});
        break;
      case scenario::Verb::Tick:
      case scenario::Verb::Wait:
      case scenario::Verb::Dump: break;
      default: out.push_back({c.verb, t, c.x, c.y});
    }
  }
  return out;
}

// What a dump shows of the game that play changes, written the same way for the live
// program and for a dump of the driver.
std::string state(const rt::Runtime& runtime, const Program& program) {
  std::ostringstream s;
  const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
  s << "t=" << runtime.now() << " screen=" << (f ? f->name() : "null")
    << " ElapsedSeconds=" << program.module1().ElapsedSeconds;
  if (!f) return s.str();
  for (const rt::Variable& v : f->variables()) s << ' ' << v.name << '=' << v.read();
  for (const auto& c : f->controls()) {
    s << ' ' << c->displayName();
    if (c->kind() == rt::ControlKind::Timer) {
      s << (c->Enabled ? ":on" : ":off");
    } else {
      s << ':' << c->Left.get() << ',' << c->Top.get() << ',' << (c->Visible ? "v" : "h") << ','
        << rt::formatColour(c->BackColor);
    }
  }
  return s.str();
}

std::string state(const Json& dump) {
  std::ostringstream s;
  s << "t=" << dump["t_ms"].asInt()
    << " screen=" << (dump["screen"].isNull() ? std::string("null") : dump["screen"].asString())
    << " ElapsedSeconds=" << dump["vars"]["ElapsedSeconds"].asInt();
  if (dump["screen"].isNull()) return s.str();
  for (const auto& [name, value] : dump["vars"].asObject()) {
    if (name != "ElapsedSeconds") s << ' ' << name << '=' << value.asInt();
  }
  for (const Json& c : dump["controls"].asArray()) {
    s << ' ' << c["name"].asString();
    if (c["kind"].asString() == "timer") {
      s << (c["enabled"].asBool() ? ":on" : ":off");
    } else {
      s << ':' << c["left"].asInt() << ',' << c["top"].asInt() << ',' << (c["visible"].asBool() ? "v" : "h") << ','
        << c["backcolor"].asString();
    }
  }
  return s.str();
}

// The recording with a dump after every input.
std::string dumpAfterEveryInput(const std::string& recording) {
  std::istringstream in(recording);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    out += line + "\n";
    if (!line.empty() && line[0] != '#' && line.rfind("wait ", 0) != 0) out += "dump\n";
  }
  return out;
}

struct Played {
  std::vector<std::string> states;  // after every input
  std::string recording;
  std::string lastScreen;           // what the window showed at the end
  int elapsedSeconds = 0;
  std::int64_t paused = 0;          // real time taken out of the game as a stall
};

// Plays `script` the way the window host does it: a user who starts one second late and
// is off the scenario's instants by a few milliseconds each time (the release of a click
// comes a little after its press); timer wake-ups a little late; and the machine frozen
// for 400 ms while the title slides in. The runtime is brought up to the real time on
// every wake-up before its input; a recorder writes what the runtime takes.
Played playLikeAWindow(const std::string& script, unsigned seed, const fs::path& file) {
  rt::Host host;
  Program program(host);
  rt::Runtime& runtime = program.runtime();
  program.start();
  std::vector<std::string> reports;
  Recorder recorder(runtime, {file.string(), false, "test", "2026-12-18T18:00:00Z"},
                    [&](const std::string& line) { reports.push_back(line); });
  rt::LogicalClock clock(runtime, 0);

  std::mt19937 rng(seed);
  const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr std::int64_t kFreezeFrom = 300, kFreezeTo = 700;
  const auto awake = [&](std::int64_t real) { return real >= kFreezeFrom && real < kFreezeTo ? kFreezeTo : real; };
  // The host sleeps until the next timer deadline or the next input, whichever is first.
  const auto runUntil = [&](std::int64_t real) {
    while (!runtime.ended()) {
      const auto wake = clock.nextWake();
      if (!wake || *wake > real) break;
      clock.catchUp(std::min(real, awake(*wake + between(0, 2))));
    }
  };

  Played played;
  std::int64_t last = 0;
  for (const Gesture& g : gestures(script)) {
    if (runtime.ended()) break;
    std::int64_t real = 1000 + g.t + between(2, 14);
    if (g.verb == scenario::Verb::Release) real += between(0, 3);
    real = std::max(awake(real), last);
    last = real;
    runUntil(real);
    clock.catchUp(real);
    switch (g.verb) {
      case scenario::Verb::Move: runtime.mouseMove(g.x, g.y); break;
      case scenario::Verb::Press: runtime.mousePress(); break;
      case scenario::Verb::Release: runtime.mouseRelease(); break;
      case scenario::Verb::Resize: runtime.userResize(g.x, g.y); break;
      case scenario::Verb::Close: runtime.userClose(); break;
      default: break;
    }
    played.states.push_back(state(runtime, program));
  }
  recorder.finish();
  EXPECT_TRUE(recorder.ok());
  EXPECT_TRUE(reports.empty()) << reports.front();
  played.recording = readFile(file);
  const rt::Form* f = runtime.ended() ? nullptr : runtime.currentForm();
  played.lastScreen = f ? f->name() : "null";
  played.elapsedSeconds = program.module1().ElapsedSeconds;
  played.paused = clock.paused();
  return played;
}

class Exactness : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sorori-record-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Exactness, RecordingReplaysToTheSameGameAfterEveryInput) {
  struct Case {
    const char* scenario;
    std::string lastScreen;  // where the live game ended
  };
  const std::vector<Case> cases = {
      {"solver/winning_run.scn", std::string(kClearScreen)},
      {"solver/losing_run.scn", "null"},  // two lost runs, then NO ends the program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      const fs::path file = dir_ / (fs::path(c.scenario).stem().string() + "-" + std::to_string(seed) + ".scn");
      const Played live = playLikeAWindow(readFile(fs::path(SORORI_SCENARIOS) / c.scenario), seed, file);
      ASSERT_EQ(live.lastScreen, c.lastScreen);
      EXPECT_GT(live.paused, 0) << "the freeze on the title was taken out as a pause";
      if (c.lastScreen == kClearScreen) {
        EXPECT_GT(live.elapsedSeconds, 0);
      }

      const test::ScriptResult replay = test::runScenario(dumpAfterEveryInput(live.recording));
      ASSERT_EQ(replay.exitCode, 0) << replay.err;
      ASSERT_EQ(replay.dumps.size(), live.states.size());
      for (std::size_t i = 0; i < live.states.size(); ++i) {
        ASSERT_EQ(state(replay.dumps[i]), live.states[i]) << "after input " << i + 1;
      }
      const test::ScriptResult plain = test::runScenario(live.recording + "dump\n");
      ASSERT_EQ(plain.exitCode, 0) << plain.err;
      EXPECT_EQ(plain.dumps.back()["vars"]["ElapsedSeconds"].asInt(), live.elapsedSeconds);
    }
  }
}

TEST_F(Exactness, LostRunEndsOnTheGameOverScreen) {
  // The losing scenario up to its first touch of a wall.
  const std::string script = readFile(fs::path(SORORI_SCENARIOS) / "solver/losing_run.scn");
  const std::string firstRun = script.substr(0, script.find("dump"));
  const fs::path file = dir_ / "lost.scn";
  const Played live = playLikeAWindow(firstRun, 7, file);
  ASSERT_EQ(live.lastScreen, kGameOverScreen);
  const test::ScriptResult replay = test::runScenario(live.recording + "dump\n");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.dumps.back()["screen"].asString(), kGameOverScreen);
  EXPECT_EQ(state(replay.dumps.back()), live.states.back());
}

TEST_F(Exactness, AnIdleOfHoursStaysReplayable) {
  HeadlessProgram program;
  const fs::path file = dir_ / "idle.scn";
  {
    Recorder recorder(program.runtime(), {file.string(), false, "test", "today"}, [](const std::string&) {});
    program.runtime().runFor(3 * 60 * 60 * 1000 + 5);  // the player walked away for three hours
    program.runtime().mouseMove(4920, 3960);
  }
  const test::ScriptResult replay = test::runScenario(readFile(file) + "dump\n");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.dumps.back()["t_ms"].asInt(), program.runtime().now());
}

TEST_F(Exactness, RecordingStartsWithItsHeader) {
  const Played live = playLikeAWindow("click 4920 3960\n", 1, dir_ / "h.scn");
  const std::string expected = ScenarioLines::header("test", "2026-12-18T18:00:00Z", std::string(kTitleScreen));
  EXPECT_EQ(live.recording.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace sorori
