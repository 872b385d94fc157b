/*
 * Drives AtomicFile, and in the last test a Recorder, against real files in a scratch folder and
 * checks what is on disk at each step. The common path is open, append once per event, then
 * finish. Until finish the text sits under the name writingTo() gives, and the target is absent or
 * still holds its old content. Failures come back as a false or empty result plus a text, taken
 * from the error argument for open and from error() afterwards. The fixture gives each test an
 * empty folder, so a leftover temporary file shows up as an extra name.
 */
#include "app/runs/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/record/recorder.h"
#include "app/program.h"
#include "tests/support/file_size_limit.h"

namespace sorori {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected text fails rather than throws.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on file when this
// returns. An existing file is truncated in place and keeps its mode and owner.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class RecordingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests in one process share
    // the path, hence the removal before creating it.
    dir_ = fs::temp_directory_path() / ("sorori-recfile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Deleting entries needs write permission on the folder that holds them. A read-only subfolder
    // can stay as it is while it is empty.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Names in the folder other than `except`.
  std::vector<std::string> others(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename() != except) names.push_back(e.path().filename().string());
    }
    return names;
  }
  fs::path dir_;
};

TEST_F(RecordingFileTest, NewFileTakesItsNameOnlyWhenFinished) {
  const fs::path p = dir_ / "run.scn";
  std::string error;
  auto file = AtomicFile::open(p.string(), false, error);
  ASSERT_TRUE(file) << error;
  ASSERT_TRUE(file->append("move 1 2\n"));
  EXPECT_FALSE(fs::exists(p)) << "not under its name before it is finished";
  // Each event is with the system as soon as it is appended: a crash now loses nothing.
  EXPECT_EQ(readFile(file->writingTo()), "move 1 2\n");
  // A rename cannot cross file systems, so the temporary file has to sit beside its target.
  EXPECT_EQ(fs::path(file->writingTo()).parent_path(), dir_);
  ASSERT_TRUE(file->append("wait 16\npress\n"));
  ASSERT_TRUE(file->finish()) << file->error();
  EXPECT_EQ(readFile(p), "move 1 2\nwait 16\npress\n");
  EXPECT_TRUE(others("run.scn").empty()) << "the temporary file is gone";
  // A file made with mode 0600, as mkstemp does, has no group bit and would fail here.
  const auto perms = fs::status(p).permissions();
  EXPECT_NE(perms & fs::perms::group_read, fs::perms::none) << "an ordinary file, not a private temporary one";
}

TEST_F(RecordingFileTest, ExistingFileIsReplacedOnlyWithForce) {
  const fs::path p = dir_ / "run.scn";
  writeFile(p, "old\n");
  // refusal() gives the reason without opening anything, or an empty optional if the name can be
  // used; open() must fail with the same text.
  const auto why = AtomicFile::refusal(p.string(), false);
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("already exists; --force replaces it"), std::string::npos) << *why;
  std::string error;
  EXPECT_FALSE(AtomicFile::open(p.string(), false, error));
  EXPECT_EQ(error, *why);
  EXPECT_EQ(readFile(p), "old\n");
  EXPECT_TRUE(others("run.scn").empty()) << "nothing was created";

  // With --force through a symbolic link: the file it names is replaced, the link stays.
  const fs::path link = dir_ / "link.scn";
  fs::create_symlink(p, link);
  EXPECT_FALSE(AtomicFile::refusal(link.string(), true));
  auto file = AtomicFile::open(link.string(), true, error);
  ASSERT_TRUE(file) << error;
  ASSERT_TRUE(file->append("close\n"));
  EXPECT_EQ(readFile(p), "old\n") << "replaced only when finished";
  ASSERT_TRUE(file->finish()) << file->error();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(p), "close\n");
}

TEST_F(RecordingFileTest, FileThatAppearsWhilePlayingIsLeftAlone) {
  const fs::path p = dir_ / "run.scn";
  std::string error;
  auto file = AtomicFile::open(p.string(), false, error);
  ASSERT_TRUE(file) << error;
  ASSERT_TRUE(file->append("move 1 2\n"));
  // The name was free at open(), so finish() has to look again: without force it must not
  // overwrite what has come since. Both files survive, and writingTo() still leads to the
  // recording.
  writeFile(p, "someone else's\n");
  EXPECT_FALSE(file->finish());
  EXPECT_NE(file->error().find("appeared while the game was played"), std::string::npos) << file->error();
  EXPECT_NE(file->error().find(file->writingTo()), std::string::npos) << "says where the recording is";
  EXPECT_EQ(readFile(p), "someone else's\n");
  EXPECT_EQ(readFile(file->writingTo()), "move 1 2\n");
}

TEST_F(RecordingFileTest, FolderThatCannotBeWrittenIsOneLine) {
  // Not even root can create a file in /sys, so the loop has a case whoever runs the test.
  std::vector<fs::path> folders = {"/sys"};
  const fs::path readOnly = dir_ / "read-only";
  fs::create_directories(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  // Root passes the access check whatever the mode bits say, and open() would then succeed in this
  // folder.
  if (::access(readOnly.c_str(), W_OK) != 0) folders.push_back(readOnly);  // not for root
  for (const fs::path& folder : folders) {
    std::string error;
    EXPECT_FALSE(AtomicFile::open((folder / "run.scn").string(), false, error)) << folder;
    EXPECT_NE(error.find("cannot write the recording beside \"" + (folder / "run.scn").string() + "\""),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// What is wrong with the name itself is known before anything is made.
TEST_F(RecordingFileTest, NameThatCannotTakeARecordingIsRefusedUpFront) {
  // These three entries are the whole starting state: a file, a folder and a link to that folder.
  // The name "none" is deliberately left absent.
  writeFile(dir_ / "file", "kept\n");
  fs::create_directories(dir_ / "folder");
  fs::create_symlink(dir_ / "folder", dir_ / "link-to-folder");
  const auto q = [](const fs::path& p) { return "\"" + p.string() + "\""; };
  const struct {
    fs::path path;
    bool force;
    std::string refusal;
  } cases[] = {
      {dir_ / "folder", true, "cannot record to " + q(dir_ / "folder") + ": it is a folder"},
      {dir_ / "folder", false, "cannot record to " + q(dir_ / "folder") + ": it is a folder"},
      {dir_ / "link-to-folder", true, "cannot record to " + q(dir_ / "link-to-folder") + ": it is a folder"},
      {dir_ / "none" / "run.scn", false,
       "cannot record to " + q(dir_ / "none" / "run.scn") + ": the folder " + q(dir_ / "none") +
           ": No such file or directory"},
      {dir_ / "file" / "run.scn", false,
       "cannot record to " + q(dir_ / "file" / "run.scn") + ": " + q(dir_ / "file") + " is no folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AtomicFile::refusal(c.path.string(), c.force).value_or("(none)"), c.refusal);
    std::string error;
    EXPECT_FALSE(AtomicFile::open(c.path.string(), c.force, error)) << c.path;
    EXPECT_EQ(error, c.refusal);
  }
  // The folder and the link are the two names left besides "file"; a third would be something
  // open() had made.
  EXPECT_EQ(others("file").size(), 2u) << "nothing was made";
  EXPECT_EQ(readFile(dir_ / "file"), "kept\n");
}

TEST_F(RecordingFileTest, ReplacedFileKeepsItsPermissionsAndOwner) {
  const bool root = ::geteuid() == 0;
  // Both modes include owner write, so the second round can rewrite the file the first one left.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read | fs::perms::owner_exec}) {
    const fs::path p = dir_ / "run.scn";
    writeFile(p, "old\n");
    fs::permissions(p, mode);
    // Only root can give a file away; anyone keeps their own.
    const uid_t uid = root ? 12345 : ::geteuid();
    const gid_t gid = root ? 23456 : ::getegid();
    if (root) {
      ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
    }
    std::string error;
    auto file = AtomicFile::open(p.string(), true, error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->append("close\n"));
    ASSERT_TRUE(file->finish()) << file->error();
    EXPECT_EQ(readFile(p), "close\n");
    // The casts make a failure print plain decimal numbers: 0600 shows as 384 and 0744 as 484.
    EXPECT_EQ(static_cast<int>(fs::status(p).permissions()), static_cast<int>(mode)) << "as octal: 0600, 0744";
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
  }
}

TEST_F(RecordingFileTest, FullDeviceFailsOnTheFirstEvent) {
  const fs::path p = dir_ / "full.scn";
  // /dev/full opens normally and fails each write with ENOSPC, so the error has to surface at
  // append(), not at open().
  fs::create_symlink("/dev/full", p);
  std::string error;
  EXPECT_FALSE(AtomicFile::open(p.string(), false, error)) << "the link exists: --force is needed";
  auto file = AtomicFile::open(p.string(), true, error);
  ASSERT_TRUE(file) << error;
  // Failing here shows that append() hands its text to the system at once; buffered text would
  // fail later.
  EXPECT_FALSE(file->append("move 1 2\n"));
  EXPECT_NE(file->error().find("No space left on device"), std::string::npos) << file->error();
  EXPECT_FALSE(file->append("press\n")) << "nothing more is written";
  file->finish();
  EXPECT_TRUE(fs::is_symlink(p)) << "the device is written to, not replaced";
}

// A disk that fills up during the game: the file size limit stands in for it.
TEST_F(RecordingFileTest, DiskFullMidwayKeepsEveryWholeEventUnderTheName) {
  const fs::path p = dir_ / "run.scn";
  // Declared outside the block because the recorder's callback writes to it, and the checks run
  // after the recorder is destroyed.
  std::vector<std::string> reports;
  int written = 0;
  {
    HeadlessProgram program;
    // Held in an optional so that the limit can be lifted before the recorder goes out of scope.
    std::optional<test::FileSizeLimit> full(std::in_place, 400);
    Recorder recorder(program.runtime(), {p.string(), false, "test", "today"},
                      [&](const std::string& line) { reports.push_back(line); });
    // One round takes 23 bytes, "wait 16" and "move 1000 5000" with their line feeds, so at most
    // 17 rounds fit in 400 bytes. The bound of 200 just stops the loop if no failure is ever
    // reported.
    for (int i = 0; i < 200 && recorder.ok(); ++i) {
      program.runtime().runFor(16);
      program.runtime().mouseMove(1000 + i, 5000);
      // Counts the round whose write failed too, which is why the moves on file must be strictly
      // fewer.
      ++written;
    }
    full.reset();
    EXPECT_FALSE(recorder.ok());
  }
  ASSERT_EQ(reports.size(), 1u) << "one line for the failure";
  EXPECT_NE(reports[0].find("File too large"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("the game goes on without recording"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("kept as \"" + p.string() + "\""), std::string::npos) << reports[0];
  const std::string kept = readFile(p);
  EXPECT_LE(kept.size(), 400u);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), '\n') << "no half event at the end";
  // Every event kept is whole: each move has its wait before it.
  std::istringstream lines(kept);
  int moves = 0, waits = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("move ", 0) == 0) ++moves;
    if (line.rfind("wait ", 0) == 0) ++waits;
  }
  EXPECT_GT(moves, 0);
  // A cut between a wait and its move would leave one wait more than moves.
  EXPECT_EQ(moves, waits);
  EXPECT_LT(moves, written);
  EXPECT_TRUE(others("run.scn").empty());
}

}  // namespace
}  // namespace sorori
