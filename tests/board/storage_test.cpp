// The board's storage: the same cases on SQLite and on a PostgreSQL 15 started for the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "board/sha256.h"
#include "board/storage.h"
#include "tests/board/temp_postgres.h"

namespace sorori::board {
namespace {

enum class Backend { Sqlite, Postgres };

// One PostgreSQL for the whole program: each test gets a database of its own on it.
test::TempPostgres& sharedPostgres() {
  // Built when the first PostgreSQL case asks for it and shared by the later ones, so the cost of
  // starting a server is paid once.
  static test::TempPostgres pg;
  return pg;
}

// Each test runs once for each backend on an empty store of its own. SetUp fills either folder_ or
// uri_, and open() picks the matching one, so a test body never needs to know which backend it
// has.
class StorageTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Sqlite) {
      char tmpl[] = "/tmp/sorori-board-sqlite-XXXXXX";
      ASSERT_NE(::mkdtemp(tmpl), nullptr);
      folder_ = tmpl;
    } else {
      test::TempPostgres& pg = sharedPostgres();
      if (!pg.running()) GTEST_SKIP() << pg.why;
      static int n = 0;
      // The counter is static and so goes on across tests: the first gets t1, the next t2, and
      // none sees another's rows.
      const std::string db = "t" + std::to_string(++n);
      auto admin = openPostgres(pg.uri());  // makes sure the server takes connections
      PGconn* c = PQconnectdb(pg.uri().c_str());
      PQclear(PQexec(c, ("CREATE DATABASE " + db).c_str()));
      PQfinish(c);
      uri_ = pg.uri();
      // Swaps the database name, the part after the last slash, and keeps the rest of the address.
      uri_.replace(uri_.rfind('/') + 1, std::string::npos, db);
    }
  }
  void TearDown() override {
    // folder_ is empty for PostgreSQL, and then there is nothing to remove here.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  // May be called more than once in a test: each call gives a separate storage on the same data,
  // which the tests on sharing and on reopening rely on.
  std::unique_ptr<Storage> open() { return GetParam() == Backend::Sqlite ? openSqlite(folder_) : openPostgres(uri_); }

  std::string folder_, uri_;
};

RunRecord runOf(std::string name, std::string file, int seconds, std::int64_t lengthMs, std::string date) {
  RunRecord r;
  // The id is the digest of the file, so it has to be worked out before the next line moves the
  // file away.
  r.id = sha256Hex(file);
  r.file = std::move(file);
  r.name = std::move(name);
  r.clearSeconds = seconds;
  r.lengthMs = lengthMs;
  // The last split depends on the length, so runs of different lengths can be told apart by their
  // splits: 9152 gives 9151.
  r.splits = {100, 250, lengthMs - 1};
  r.build = "b1";
  r.date = std::move(date);
  return r;
}

// Puts name, seconds and length in one string, such as "b:9:9152", so one comparison checks both
// the order and the content of a list.
std::vector<std::string> names(const std::vector<RunRecord>& runs) {
  std::vector<std::string> v;
  for (const RunRecord& r : runs) v.push_back(r.name + ":" + std::to_string(r.clearSeconds) + ":" + std::to_string(r.lengthMs));
  return v;
}

TEST_P(StorageTest, ANameBelongsToTheFirstKey) {
  auto s = open();
  // The cases build on each other: the owner may claim again, a second key may not, and the
  // hiragana and katakana spellings count as two names.
  struct Case {
    const char* name;
    const char* key;
    bool owns;
  } cases[] = {
      {"そろり", "k1", true}, {"そろり", "k2", false}, {"そろり", "k1", true}, {"ソロリ", "k2", true}, {"ソロリ", "k1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(s->claimName(c.name, sha256Hex(c.key)), c.owns) << c.name << " " << c.key;
}

TEST_P(StorageTest, TheSameFileIsOneRunAndItsBytesComeBackWhole) {
  auto s = open();
  // The explicit length carries the string past the NUL inside it; without it the text would end
  // after 11 bytes. The bytes after the NUL are not valid UTF-8, so a backend that stored the file
  // as text would not give them back.
  const std::string bytes = std::string("move 1 2\n# \0\xff\xfe end\n", 20);
  RunRecord r = runOf("a", bytes, 9, 9152, "2027-01-01T00:00:00.000Z");
  r.splits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const auto first = s->addRun(r);
  EXPECT_TRUE(first.added);
  RunRecord again = r;
  again.name = "b";
  again.date = "2027-01-02T00:00:00.000Z";
  // The same id with another name and date must change nothing: the answer holds the first record
  // and says that none was added.
  const auto second = s->addRun(again);
  EXPECT_FALSE(second.added);
  EXPECT_EQ(second.run.name, "a");
  EXPECT_EQ(second.run.date, r.date);
  const auto stored = s->run(r.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->file, bytes);
  EXPECT_EQ(stored->splits, r.splits);
  EXPECT_EQ(stored->lengthMs, 9152);
  EXPECT_EQ(s->runIds().size(), 1u);
  EXPECT_FALSE(s->run(sha256Hex("nothing")));
}

TEST_P(StorageTest, TheBoardRanksEachPlayersBestOnce) {
  auto s = open();
  struct Row {
    const char* name;
    int seconds;
    std::int64_t length;
    const char* date;
    bool fair, tool;
  } rows[] = {
      {"a", 10, 10100, "2027-01-01T00:00:01.000Z", true, false},
      {"a", 9, 9900, "2027-01-01T00:00:02.000Z", true, false},    // a's best
      {"a", 9, 9950, "2027-01-01T00:00:03.000Z", true, false},    // slower on equal seconds
      {"b", 9, 9152, "2027-01-01T00:00:04.000Z", true, false},    // first: equal seconds, shorter
      {"c", 8, 8000, "2027-01-01T00:00:05.000Z", false, false},   // through a block: not ranked
      {"c", 11, 11000, "2027-01-01T00:00:06.000Z", true, false},
      {"d", 9, 9900, "2027-01-01T00:00:00.000Z", true, false},    // ties a, earlier
      {"e", 5, 5000, "2027-01-01T00:00:07.000Z", true, true},     // tool-assisted
  };
  int n = 0;
  for (const Row& row : rows) {
    // The files are "run 1" to "run 8" in the order of the rows, which is how the checks below
    // find a row again: "run 1" is a's slowest and "run 5" is c's unfair one.
    RunRecord r = runOf(row.name, "run " + std::to_string(++n), row.seconds, row.length, row.date);
    r.fair = row.fair;
    r.unfairTick = row.fair ? -1 : 42;
    r.toolAssisted = row.tool;
    s->addRun(r);
  }
  // Ordered by seconds, then length, then date: b leads with 9152 among the nines, and d stands
  // before a at 9900 because its date is earlier. c appears with 11 s, since the faster run is not
  // fair.
  EXPECT_EQ(names(s->board(false, 0, 10)),
            (std::vector<std::string>{"b:9:9152", "d:9:9900", "a:9:9900", "c:11:11000"}));
  // The second argument is how many entries to skip and the third how many to give, so this is the
  // second and third place.
  EXPECT_EQ(names(s->board(false, 1, 2)), (std::vector<std::string>{"d:9:9900", "a:9:9900"}));
  EXPECT_EQ(names(s->board(true, 0, 10)), (std::vector<std::string>{"e:5:5000"}));
  const auto best = s->board(false, 0, 1).at(0);
  EXPECT_EQ(best.splits, (std::vector<std::int64_t>{100, 250, 9151}));
  EXPECT_EQ(s->rankOf(best), 1);
  EXPECT_EQ(s->rankOf(s->board(false, 2, 1).at(0)), 3);
  // Not a player's best, or not fair: no rank.
  EXPECT_FALSE(s->rankOf(*s->run(sha256Hex("run 1"))));
  const auto unfair = *s->run(sha256Hex("run 5"));
  EXPECT_FALSE(unfair.fair);
  EXPECT_EQ(unfair.unfairTick, 42);
  EXPECT_FALSE(s->rankOf(unfair));
  // The history holds all of a player's runs, not just the best, newest first by date and not by
  // time.
  EXPECT_EQ(names(s->history("a", 0, 10)), (std::vector<std::string>{"a:9:9950", "a:9:9900", "a:10:10100"}));
}

TEST_P(StorageTest, ARunMarkedStaleLeavesTheBoardToTheNextBest) {
  auto s = open();
  s->addRun(runOf("a", "one", 9, 9000, "2027-01-01T00:00:01.000Z"));
  s->addRun(runOf("a", "two", 10, 10000, "2027-01-01T00:00:02.000Z"));
  // Marking the 9 s run stale lets the same player's 10 s run take the place. The record itself
  // stays and takes the new build, and a later check that finds it good puts it back on the board.
  s->markVerified(sha256Hex("one"), "b2", true);
  EXPECT_EQ(names(s->board(false, 0, 10)), (std::vector<std::string>{"a:10:10000"}));
  EXPECT_TRUE(s->run(sha256Hex("one"))->stale);
  EXPECT_EQ(s->run(sha256Hex("one"))->build, "b2");
  s->markVerified(sha256Hex("one"), "b3", false);
  EXPECT_EQ(names(s->board(false, 0, 10)), (std::vector<std::string>{"a:9:9000"}));
}

TEST_P(StorageTest, RefusalsAreListedNewestFirst) {
  auto s = open();
  s->addRejected({sha256Hex("x"), "a", "line 3: move: needs X and Y", "2027-01-01T00:00:01.000Z"});
  s->addRejected({sha256Hex("y"), "b", "the run ends on ゲームオーバー", "2027-01-01T00:00:02.000Z"});
  const auto list = s->rejected(0, 10);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "b");
  EXPECT_EQ(list[0].reason, "the run ends on ゲームオーバー");
  EXPECT_EQ(list[1].reason, "line 3: move: needs X and Y");
  EXPECT_EQ(s->rejected(1, 10).size(), 1u);
}

TEST_P(StorageTest, TwoStoragesOnOneDatabaseSeeEachOthersRuns) {
  auto one = open();
  auto two = open();
  one->addRun(runOf("a", "from one", 9, 9000, "2027-01-01T00:00:01.000Z"));
  two->addRun(runOf("b", "from two", 8, 8000, "2027-01-01T00:00:02.000Z"));
  // Each storage has to see at once what the other claimed: the key that took the name through one
  // is accepted by the other, and a different key is then refused.
  EXPECT_FALSE(two->claimName("a2", "k2") && !one->claimName("a2", "k2"));
  EXPECT_FALSE(one->claimName("a2", "k1"));
  EXPECT_EQ(names(one->board(false, 0, 10)), (std::vector<std::string>{"b:8:8000", "a:9:9000"}));
  EXPECT_EQ(names(two->board(false, 0, 10)), names(one->board(false, 0, 10)));
}

TEST_P(StorageTest, RunsOutliveTheStorageThatStoredThem) {
  {
    auto s = open();
    s->addRun(runOf("a", "kept", 9, 9000, "2027-01-01T00:00:01.000Z"));
  }
  auto s = open();
  EXPECT_TRUE(s->run(sha256Hex("kept")));
}

// The function gives each case a readable ending, so that one backend can be picked with a test
// filter. googletest allows only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& p) { return p.param == Backend::Sqlite ? "sqlite" : "postgres"; });

// Run ids are this digest of the file, so a change in its result would leave stored runs under ids
// that no longer match their bytes.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace sorori::board
