// A scenario file for the window, read as a stream: checked on the driver line by line,
// then read again as it plays, giving the inputs the file holds at their own times.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/driver/script_driver.h"
#include "app/runs/replay_file.h"
#include "script/reader.h"
#include "script/text.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

// A scratch folder of one test.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "replay-file-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Scratch() { fs::remove_all(dir_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Writes `text` to `name` here; its path.
  std::string write(const std::string& name, const std::string& text) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

std::vector<ReplayStep> allSteps(ReplayFile::Steps steps, std::string& fault) {
  std::vector<ReplayStep> out;
  for (;;) {
    auto next = steps.next();
    if (auto* s = std::get_if<ReplayStep>(&next)) {
      out.push_back(*s);
    } else {
      if (auto* why = std::get_if<std::string>(&next)) fault = *why;
      return out;
    }
  }
}

// What the driver says of the file, as the game would say it: its line without its name.
std::string driverSays(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out, err;
  runScript(in, out, err, "\"" + path + "\"");
  std::string line = err.str();
  if (line.rfind("sorori-script: ", 0) == 0) line.erase(0, 15);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

TEST(ReplayFile, PlaysEveryStoredScenarioAsItsTimeline) {
  int scenarios = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SORORI_SCENARIOS)) {
    if (entry.path().extension() != ".scn") continue;
    ++scenarios;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    auto opened = ReplayFile::open(path);
    ASSERT_TRUE(std::holds_alternative<ReplayFile>(opened)) << std::get<std::string>(opened);
    std::ifstream in(path);
    const ReplayScript want = timeline(std::get<std::vector<scenario::Command>>(scenario::readScript(in, path)));
    const ReplayFile& file = std::get<ReplayFile>(opened);
    std::string fault;
    EXPECT_EQ(allSteps(file.steps(), fault), want.steps);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(file.end(), want.end);
    // A second pass reads the same, from the start.
    EXPECT_EQ(allSteps(file.steps(), fault).size(), want.steps.size());
  }
  EXPECT_GE(scenarios, 20);
}

// A file the driver refuses is refused with the driver's own line, the first fault in the
// file's order, be it in a line or in what the program does; a run read from memory (the
// page's) the same way.
TEST(ReplayFile, RefusesWhatTheDriverRefusesWithItsLine) {
  const Scratch scratch;
  const std::string longLine(scenario::kMaxLineBytes + 10, 'w');
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unknown command late", "wait 16\nmove 10 10\n" + std::string(300, '\n') + "jump 1 2\n"},
      {"out of range", "tick 225001\n"},
      {"after the end", "close\nmove 1 2\n"},
      // The program ends on line 1: the driver names line 2, not the bad line after it.
      {"after the end, then a bad line", "close\nwait 1\nwait x\n"},
      {"a NUL byte", std::string("move 1 2\nwa\0it 5\n", 18)},
      {"a line too long", longLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.write("s.scn", c.text);
    auto opened = ReplayFile::open(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    const std::string want = driverSays(path);
    ASSERT_NE(want, "");
    EXPECT_EQ(std::get<std::string>(opened), want);
    std::istringstream held(c.text);
    auto read = checkRun(held, scenario::shownName(path));
    ASSERT_TRUE(std::holds_alternative<scenario::Fault>(read));
    EXPECT_EQ(std::get<scenario::Fault>(read).describe(), want);
  }
}

// Nothing that would wait on another program, or that is no file, is read.
TEST(ReplayFile, RefusesAFifoAFolderAndAMissingFileAtOnce) {
  const Scratch scratch;
  const std::string fifo = (scratch.dir() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = scratch.dir().string();
  const std::string missing = (scratch.dir() / "none.scn").string();
  const struct {
    std::string path, want;
  } cases[] = {
      {fifo, "cannot open \"" + fifo + "\": a FIFO, not a regular file"},
      {"/dev/null", "cannot open \"/dev/null\": a character device, not a regular file"},
      {folder, "cannot read \"" + folder + "\": Is a directory"},
      {missing, "cannot open \"" + missing + "\": No such file or directory"},
  };
  for (const auto& c : cases) {
    auto opened = ReplayFile::open(c.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << c.path;
    EXPECT_EQ(std::get<std::string>(opened), c.want);
  }
}

// A check that goes on past its quiet time says so once, while it goes on; a quick one
// says nothing.
TEST(ReplayFile, ALongCheckSaysOnceWhileItGoesOnThatItIsStillReading) {
  const Scratch scratch;
  // Hours of the title's timer: some seconds of the driver's time, well past the quiet time.
  std::string hours;
  for (int i = 0; i < 50; ++i) hours += "wait 3600000\n";
  std::atomic<bool> checking = true;
  std::atomic<int> said = 0, saidWhileChecking = 0;
  auto opened = ReplayFile::open(
      scratch.write("long.scn", hours),
      [&] {
        ++said;
        if (checking) ++saidWhileChecking;
      },
      std::chrono::milliseconds(20));
  checking = false;
  ASSERT_TRUE(std::holds_alternative<ReplayFile>(opened));
  EXPECT_EQ(std::get<ReplayFile>(opened).end(), 50 * std::int64_t{3600000});
  EXPECT_EQ(said, 1);
  EXPECT_EQ(saidWhileChecking, 1);

  said = 0;
  auto quick = ReplayFile::open(scratch.write("quick.scn", "wait 40\nclick 4920 3960\n"), [&] { ++said; },
                                std::chrono::minutes(5));
  ASSERT_TRUE(std::holds_alternative<ReplayFile>(quick));
  EXPECT_EQ(said, 0);
}

// The play reads exactly what was checked: lines added since are not played, and a line
// changed since into one the driver refuses stops the inputs with a line saying so.
TEST(ReplayFile, PlaysOnlyWhatWasChecked) {
  const Scratch scratch;
  const std::string checked = "wait 40\nmove 100 200\nwait 16\nmove 300 400\n";
  const std::string path = scratch.write("s.scn", checked);
  auto opened = ReplayFile::open(path);
  ASSERT_TRUE(std::holds_alternative<ReplayFile>(opened));
  const ReplayFile& file = std::get<ReplayFile>(opened);
  {
    std::ofstream(path, std::ios::app) << "close\nmove 1 1\n";
    std::string fault;
    const std::vector<ReplayStep> steps = allSteps(file.steps(), fault);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].t, 56);
    EXPECT_EQ(steps[1].command.x, 300);
    EXPECT_EQ(fault, "");
  }
  {
    // Written in place, the same length: the second move is now no command.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(checked.find("move 300")));
    f << "mave";
    f.close();
    std::string fault;
    EXPECT_EQ(allSteps(file.steps(), fault).size(), 1u);
    EXPECT_EQ(fault, "\"" + path + "\" has changed since it was checked: line 4: unknown command \"mave\"");
  }
}

}  // namespace
}  // namespace sorori
