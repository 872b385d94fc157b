// sorori-board over HTTP on 127.0.0.1: submissions judged by their replay, the readings, the
// limits each with its answer, and no acknowledged run lost to a kill or to a lost database.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "board/sha256.h"
#include "board/storage.h"
#include "tests/board/board_process.h"
#include "tests/board/temp_postgres.h"

namespace sorori::test {
namespace {

namespace json = boost::json;

// Binary mode and the whole stream buffer keep NUL bytes and line ends as they are on disk, which
// matters because runs are told apart by their exact bytes. A path that cannot be opened gives an
// empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string winningRun() { return readFile(SORORI_SOURCE_DIR "/tests/scenarios/solver/winning_run.scn"); }

// Inserts right after the first occurrence of the line. Both strings carry their own newline, so
// the added text becomes a line of its own and the following line stays whole.
std::string withLineAfter(std::string run, const std::string& line, const std::string& added) {
  const std::size_t at = run.find(line);
  EXPECT_NE(at, std::string::npos);
  return run.insert(at + line.size(), added);
}

// A board folder of the test's own, removed at the end.
struct Folder {
  std::string path;
  Folder() {
    // mkdtemp writes the chosen name over the six X's in place, so the template has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/sorori-board-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

// Port 0 lets the system pick a free port, so several boards can run at once; the port in use is
// then read from the BoardProcess. The extra options follow the common ones.
std::vector<std::string> boardArgs(const std::string& data, std::vector<std::string> more = {}) {
  std::vector<std::string> a = {"--data", data, "--port", "0"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

std::string key(int n) { return "test-key-0000000000-" + std::to_string(n); }

// The name goes into the query as it stands, so a caller with non-ASCII letters passes it
// percent-encoded already. The run is the request body and the key travels in the Board-Key
// header.
Reply submit(unsigned short port, const std::string& name, int keyNumber, const std::string& file, bool tool = false) {
  return request(port, http::verb::post, "/api/runs?name=" + name + (tool ? "&tool_assisted=1" : ""), file,
                 {{"Board-Key", key(keyNumber)}});
}

// A value that is no object, a missing member and a member of another type all give an empty
// string, so a test can compare at once without checking the shape of the answer first.
std::string str(const json::value& v, const char* k) {
  const auto* o = v.if_object();
  const auto* f = o ? o->if_contains(k) : nullptr;
  return f && f->is_string() ? std::string(f->as_string()) : std::string();
}
// Gives -1 where there is no number. The case tables lean on this: a rank of -1 in a row demands
// that the answer carries no rank.
std::int64_t num(const json::value& v, const char* k) {
  const auto* o = v.if_object();
  const auto* f = o ? o->if_contains(k) : nullptr;
  return f && f->is_number() ? f->to_number<std::int64_t>() : -1;
}

TEST(BoardServer, SubmissionsAreJudgedByTheirReplay) {
  Folder data;
  BoardProcess board(SORORI_BOARD, boardArgs(data.path));
  ASSERT_NE(board.port(), 0);
  const unsigned short p = board.port();
  const std::string win = winningRun();
  // The opening comment claims 3 s; the replay says 9.
  std::string claimed = win;
  // Replaces the first line up to its newline and keeps the newline. The file's bytes change while
  // its commands do not, so it has to count as a new run with the same replayed time.
  claimed.replace(0, claimed.find('\n'), "# best: 3 s, set 2027-01-01T00:00:00Z");
  // The extra move is put in front of the real one, so the pointer jumps to 800 5520 and back
  // within the same tick. The run still wins in 9 s but is expected to be marked unfair at tick 2.
  const std::string crossed = withLineAfter(win, "move 360 5520\n", "move 800 5520\nmove 360 5520\n");
  std::string missed = win;
  // 13 is the length of "move 360 5520", so just that command is swapped and the rest of the run
  // plays on from the wrong place.
  missed.replace(missed.find("move 360 5520"), 13, "move 0 0");

  // The rows share one board and depend on their order: the second expects 200 because the first
  // stored the same file, and the name "c" is refused to key 4 because key 3 took it earlier. An
  // empty answer or reason and a negative time or tick are not checked, but rank always is.
  struct Case {
    const char* what;
    std::string name;
    int key;
    std::string file;
    bool tool;
    int status;
    std::string answer;  // the answer's status
    std::int64_t rank, time, tick;
    std::string reason;
  } cases[] = {
      {"the winning run", "%E3%81%9D%E3%82%8D%E3%82%8A", 1, win, false, 201, "ranked", 1, 9, -1, ""},
      {"the same file again, by another", "b", 2, win, false, 200, "ranked", 1, 9, -1, ""},
      {"its opening time edited", "c", 3, claimed, false, 201, "ranked", 2, 9, -1, ""},
      {"through a wall between two reports", "d", 4, crossed, false, 201, "not_ranked", -1, 9, 2, "Command1(1)"},
      {"a miss", "e", 5, missed, false, 422, "refused", -1, -1, -1, "ゲームオーバー"},
      {"NUL bytes", "e", 5, std::string(100000, '\0'), false, 422, "refused", -1, -1, -1, "line 1"},
      {"tool-assisted: a board of its own", "f", 6, withLineAfter(win, "tick 9\n", "# by a tool\n"), true, 201, "ranked", 1, 9, -1, ""},
      {"a name another key holds", "c", 4, win + "\n", false, 403, "", -1, -1, -1, ""},
      {"no name", "", 7, win, false, 400, "", -1, -1, -1, ""},
  };
  std::string winId;
  for (const Case& c : cases) {
    const Reply r = submit(p, c.name, c.key, c.file, c.tool);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    const json::value v = r.json();
    ASSERT_TRUE(v.is_object()) << c.what << ": " << r.body;
    if (!c.answer.empty()) { EXPECT_EQ(str(v, "status"), c.answer) << c.what << ": " << r.body; }
    EXPECT_EQ(num(v, "rank"), c.rank) << c.what << ": " << r.body;
    if (c.time >= 0) { EXPECT_EQ(num(v, "time"), c.time) << c.what; }
    if (c.tick >= 0) { EXPECT_EQ(num(v, "unfair_tick"), c.tick) << c.what << ": " << r.body; }
    if (!c.reason.empty()) { EXPECT_NE(str(v, "reason").find(c.reason), std::string::npos) << c.what << ": " << r.body; }
    // Keeps the id from the first row, the winning run; later rows find it filled and leave it
    // alone.
    if (winId.empty()) winId = str(v, "id");
  }

  const json::value hand = get(p, "/api/board").json();
  const auto& entries = hand.at("entries").as_array();
  // Two entries remain of nine submissions: the repeat by "b" added no run, "d" is unranked, "f"
  // is on the tool board, and the others were turned down. "c" has the same time as the first
  // entry but came later, so it stands second.
  ASSERT_EQ(entries.size(), 2u) << json::serialize(hand);
  EXPECT_EQ(str(entries[0], "name"), "そろり");
  EXPECT_EQ(str(entries[0], "id"), winId);
  EXPECT_EQ(entries[0].at("splits").as_array().size(), 12u);
  EXPECT_EQ(str(entries[1], "name"), "c");
  EXPECT_EQ(get(p, "/api/board?board=tool").json().at("entries").as_array().size(), 1u);
  // With one entry per page, page 2 holds the second run, and its rank is still 2: ranks count
  // over the whole board and do not start again on each page.
  EXPECT_EQ(get(p, "/api/board?page=2&per_page=1").json().at("entries").as_array().at(0).at("rank").as_int64(), 2);

  const Reply file = get(p, "/api/runs/" + winId + "/file");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, win);
  const json::value details = get(p, "/api/runs/" + winId).json();
  EXPECT_EQ(num(details, "length_ms"), 9152);
  EXPECT_FALSE(str(details, "build").empty());
  EXPECT_FALSE(str(details, "date").empty());
  // An unranked run is missing from the board but still listed under its player.
  EXPECT_EQ(get(p, "/api/players/d").json().at("runs").as_array().size(), 1u);
  const json::value rejected = get(p, "/api/rejected").json();
  // Only the two runs refused by their replay are listed; the 403 and the 400 leave no entry. The
  // list is newest first, so index 1 is the older refusal, the miss.
  ASSERT_EQ(rejected.at("entries").as_array().size(), 2u);
  EXPECT_NE(str(rejected.at("entries").as_array()[1], "reason").find("ゲームオーバー"), std::string::npos);

  // An id of the right length that was never stored and one of the wrong shape both give 404,
  // while a paging or board value out of range gives 400. Each error must still be a JSON object.
  struct Read {
    std::string target;
    int status;
  } reads[] = {{"/api/runs/" + std::string(64, 'a'), 404}, {"/api/runs/xyz", 404}, {"/api/nothing", 404},
               {"/api/board?page=0", 400},                  {"/api/board?per_page=1000", 400}, {"/api/board?board=x", 400}};
  for (const Read& r : reads) {
    const Reply a = get(p, r.target);
    EXPECT_EQ(a.status, r.status) << r.target;
    EXPECT_TRUE(a.json().is_object()) << r.target << ": " << a.body;
  }
}

TEST(BoardServer, EachLimitGivesItsAnswerAndTheServerStaysUp) {
  Folder data;
  // The limits are set low so that the test reaches them quickly: half a second for a header, 40
  // connections, and three submissions a minute for one key.
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--header-timeout-ms", "500", "--max-connections", "40",
                                                         "--submissions-per-key-per-minute", "3"}));
  ASSERT_NE(board.port(), 0);
  const unsigned short p = board.port();

  // A body over the cap (100 MB), a million-line run: told before the body is read whole.
  const Reply big = request(p, http::verb::post, "/api/runs?name=a", std::string(100u << 20, 'x'), {{"Board-Key", key(1)}});
  EXPECT_EQ(big.status, 413) << big.body;
  std::string millionLines;
  // Seven bytes a line make 7,000,000 bytes, far less than the body above, and the answer must be
  // 413 all the same.
  for (int i = 0; i < 1000000; ++i) millionLines += "tick 1\n";
  EXPECT_EQ(submit(p, "a", 1, millionLines).status, 413);

  // A header over its cap.
  const Reply header = request(p, http::verb::get, "/api/board", "", {{"X-Filler", std::string(20000, 'h')}});
  EXPECT_EQ(header.status, 431) << header.body;

  // A slow sender: half a header, then nothing.
  {
    net::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), p));
    // The blank line that ends a header is never sent, so the server goes on waiting until its 500
    // ms header timeout runs out.
    net::write(s, net::buffer(std::string("GET /api/board HTTP/1.1\r\nHost: x\r\n")));
    std::string answer;
    boost::system::error_code ec;
    char buf[4096];
    // Reads until the stream reports an error, which is how the server's closing of the connection
    // shows up here. The test therefore needs the 408 to be followed by a close as well.
    for (;;) {
      const std::size_t n = s.read_some(net::buffer(buf), ec);
      if (ec) break;
      answer.append(buf, n);
    }
    EXPECT_NE(answer.find("408"), std::string::npos) << answer;
  }

  // Idle connections beyond the cap: each told 503 at once, the server answers the rest.
  {
    net::io_context ioc;
    // The sockets are kept in the vector because each one closes when it is destroyed; the end of
    // this block is what gives the 40 places back.
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 40; ++i) {
      idle.emplace_back(ioc);
      idle.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), p));
    }
    // The server counts a connection once it has taken it: wait until the next is refused.
    Reply over;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The request in the condition is the whole work of the loop. It asks again until the 503 is
    // seen or 20 seconds have passed, and leaves the last reply in over for the checks below.
    while (std::chrono::steady_clock::now() < deadline && (over = get(p, "/api/board")).status != 503) {
    }
    EXPECT_EQ(over.status, 503);
    EXPECT_FALSE(over.headers["Retry-After"].empty());
  }
  // Once they have gone (closed here, or timed out), answers again.
  {
    Reply r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && (r = get(p, "/api/board")).status != 200) {
    }
    EXPECT_EQ(r.status, 200);
  }

  // Per key: the fourth submission of a minute waits.
  for (int i = 0; i < 3; ++i) EXPECT_NE(submit(p, "k", 9, "tick " + std::to_string(i + 1) + "\n").status, 429);
  Reply limited = submit(p, "k", 9, "tick 9\n");
  EXPECT_EQ(limited.status, 429);
  // std::stoi throws on an empty string, so a missing header is read as "0" and fails the
  // comparison instead of ending the test with an exception.
  EXPECT_GE(std::stoi(limited.headers["Retry-After"].empty() ? "0" : limited.headers["Retry-After"]), 1);
  EXPECT_EQ(str(limited.json(), "error"), "too_many_requests");
  EXPECT_TRUE(board.alive());
}

TEST(BoardServer, AFullReplayQueueAsksToComeBackAndALongReplayIsCut) {
  Folder data;
  // With one worker and no queue, a second submission has nowhere to go while a replay runs. The
  // rate limits are raised because both senders below repeat their requests quickly and would
  // otherwise get 429 instead of the 503 under test.
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--replay-workers", "1", "--replay-queue", "0",
                                                         "--replay-wall-ms", "1500", "--submissions-per-minute", "100000",
                                                         "--submissions-per-key-per-minute", "100000"}));
  ASSERT_NE(board.port(), 0);
  const unsigned short p = board.port();
  // Onto the course, then hours on end of its clock running.
  std::string endless = "click 4920 3960\ntick 1\nmove 360 6000\n";
  // 60,000 lines of 13 bytes are 780,000 bytes, which the size limits still let through, so it is
  // the replay that has to be cut and not the upload that is refused.
  for (int i = 0; i < 60000; ++i) endless += "wait 3600000\n";
  Reply first;
  // The long run is sent until the one worker takes it; a short one meanwhile, until the
  // board says it has no room for it (the long one holds the worker, none may wait).
  std::atomic<bool> sent{false};
  std::thread slow([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The short run may hold the worker when the long one arrives, which gives 503 here too, so
    // that answer means try again. Any other status ends the loop, as does the 30 second limit.
    while ((first = submit(p, "slow", 1, endless)).status == 503 && std::chrono::steady_clock::now() < until) {
    }
    sent = true;
  });
  Reply busy;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // sent is looked at first: once the long run has its final answer the worker is free, and
  // another short submission could no longer meet a full queue.
  while (!sent && std::chrono::steady_clock::now() < deadline && (busy = submit(p, "busy", 2, "tick 1\n")).status != 503) {
  }
  // first is written by the other thread without a lock, so it may be read only after the join.
  slow.join();
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(str(busy.json(), "error"), "replay_queue_full");
  EXPECT_FALSE(busy.headers["Retry-After"].empty());
  // A replay cut at its wall-clock limit counts as a refusal of the run, 422 with a reason, and
  // not as a failure of the server.
  EXPECT_EQ(first.status, 422) << first.body;
  EXPECT_NE(str(first.json(), "reason").find("time limit"), std::string::npos) << first.body;
  // The worker must be free again after the cut, and an ordinary winning run must fit within the
  // same 1500 ms.
  EXPECT_EQ(submit(p, "busy", 2, winningRun()).status, 201);
}

// Distinct winning runs: the same run with a comment of its own.
std::string variant(int n) { return winningRun() + "# " + std::to_string(n) + "\n"; }

TEST(BoardServer, NoAcknowledgedRunIsLostToAKill) {
  Folder data;
  std::set<std::string> acknowledged;
  {
    BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--replay-workers", "4", "--submissions-per-minute",
                                                           "100000", "--submissions-per-key-per-minute", "100000"}));
    ASSERT_NE(board.port(), 0);
    std::mutex m;
    // One counter serves all four senders, so no two submit the same variant. A repeated file
    // would be answered 200 and would not be counted among the acknowledged runs.
    std::atomic<int> next{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
      senders.emplace_back([&, t] {
        for (;;) {
          const int n = next++;
          const Reply r = submit(board.port(), "p" + std::to_string(t), t, variant(n));
          if (r.status == 0) return;  // the server is gone
          // Only a run whose 201 reached the client is recorded. One that was in flight at the
          // kill may have been stored or not, and the test asks nothing about it.
          if (r.status == 201) {
            std::lock_guard lock(m);
            acknowledged.insert(str(r.json(), "id"));
          }
        }
      });
    // Killed in the middle of the load, once some runs are in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      // The lock lasts for one turn of the loop, so the senders can get in between two looks at
      // the set.
      std::lock_guard lock(m);
      if (acknowledged.size() >= 20) break;
    }
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything: whatever
    // it has acknowledged must already be in the data folder. The senders then see their requests
    // fail and return, which lets the joins finish.
    board.kill(SIGKILL);
    for (std::thread& s : senders) s.join();
  }
  // Without this check the loop below would pass on an empty set, for instance if the deadline ran
  // out before any run was taken.
  ASSERT_GE(acknowledged.size(), 20u);
  BoardProcess again(SORORI_BOARD, boardArgs(data.path));
  ASSERT_NE(again.port(), 0);
  for (const std::string& id : acknowledged) EXPECT_EQ(get(again.port(), "/api/runs/" + id).status, 200) << id;
}

TEST(BoardServer, TheSubmissionHandlerTakesTheFuzzCorpus) {
  Folder data;
  // All inputs come from one key and one address, so the rates are raised far beyond the number of
  // inputs; a 429 would count as a failure below.
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--submissions-per-minute", "100000",
                                                         "--submissions-per-key-per-minute", "100000",
                                                         "--requests-per-minute", "1000000"}));
  ASSERT_NE(board.port(), 0);
  // The driver fuzzer's seeds (every stored scenario) and its dictionary's words, whole, cut
  // short and with bytes turned over.
  std::vector<std::string> corpus;
  for (const auto& e : std::filesystem::recursive_directory_iterator(SORORI_SOURCE_DIR "/tests/scenarios"))
    if (e.is_regular_file() && e.path().extension() == ".scn") corpus.push_back(readFile(e.path()));
  corpus.push_back(readFile(SORORI_SOURCE_DIR "/fuzz/scenario.dict"));
  // And what fuzz/run.sh has grown in its corpus, where it has been run (a bounded share).
  const std::filesystem::path grown = SORORI_SOURCE_DIR "/build-fuzz/corpus";
  if (std::filesystem::is_directory(grown)) {
    // The count rises only for regular files, as the type is tested first, and at most 500 of them
    // are read.
    std::size_t taken = 0;
    for (const auto& e : std::filesystem::directory_iterator(grown))
      if (e.is_regular_file() && taken++ < 500) corpus.push_back(readFile(e.path()));
  }
  // A fixed start instead of a random one: the same inputs in the same order get the same bytes
  // changed, so a failure can be repeated.
  std::size_t seed = 28;
  std::vector<std::string> inputs;
  for (const std::string& c : corpus) {
    inputs.push_back(c);
    // An empty file has nothing to cut or change, and the remainder by its size below would be a
    // division by zero.
    if (c.empty()) continue;
    inputs.push_back(c.substr(0, c.size() / 2));
    std::string flipped = c;
    for (int i = 0; i < 8; ++i) {
      // A linear congruential step that wraps at 64 bits. The position and the new byte are taken
      // from the upper bits, because the low bits of such a generator repeat after short cycles.
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      flipped[(seed >> 33) % flipped.size()] = static_cast<char>(seed >> 56);
    }
    inputs.push_back(flipped);
  }
  int n = 0;
  for (const std::string& in : inputs) {
    const Reply r = submit(board.port(), "fuzz", 1, in);
    // 200 is allowed since two inputs can be the same bytes, such as files with equal first
    // halves. The name and key stay the same throughout, so a 403 would be wrong, as would no
    // answer at all.
    EXPECT_TRUE(r.status == 201 || r.status == 200 || r.status == 422) << "input " << n << ": " << r.status << " " << r.body;
    EXPECT_TRUE(r.json().is_object()) << "input " << n;
    ++n;
  }
  EXPECT_TRUE(board.alive());
  EXPECT_EQ(get(board.port(), "/api/board").status, 200);
}

// Started at the first call and kept until the program ends, so a run of other tests alone does
// not start a database.
TempPostgres& postgres() {
  static TempPostgres pg;
  return pg;
}

TEST(BoardServer, TwoServersOnOnePostgresAndAStoppedDatabaseAsksToComeBack) {
  TempPostgres& pg = postgres();
  if (!pg.running()) GTEST_SKIP() << pg.why;
  const std::vector<std::string> args = {"--database", pg.uri(), "--port", "0", "--submissions-per-minute",
                                         "1000000", "--submissions-per-key-per-minute", "1000000",
                                         "--requests-per-minute", "1000000"};
  BoardProcess one(SORORI_BOARD, args);
  BoardProcess two(SORORI_BOARD, args);
  ASSERT_NE(one.port(), 0);
  ASSERT_NE(two.port(), 0);
  const Reply first = submit(one.port(), "one", 1, winningRun());
  ASSERT_EQ(first.status, 201) << first.body;
  const Reply seen = get(two.port(), "/api/runs/" + str(first.json(), "id"));
  EXPECT_EQ(seen.status, 200);
  // The file is a new one, so only the name can be the cause of the refusal: key 1 claimed it
  // through the other server.
  EXPECT_EQ(submit(two.port(), "one", 2, variant(1)).status, 403);  // the name is the first key's on both

  pg.stop();
  Reply down = submit(one.port(), "two", 3, variant(2));
  EXPECT_EQ(down.status, 503) << down.body;
  EXPECT_FALSE(down.headers["Retry-After"].empty());
  EXPECT_EQ(get(two.port(), "/api/board").status, 503);
  ASSERT_TRUE(pg.start());
  // Nothing was half-written: the same run sent again is taken as new.
  const Reply back = submit(one.port(), "two", 3, variant(2));
  EXPECT_EQ(back.status, 201) << back.body;
  // One entry each for "one" and "two", read through the server that took neither run.
  EXPECT_EQ(get(two.port(), "/api/board").json().at("entries").as_array().size(), 2u);

  // Under a load of submissions to both, the database goes away and comes back: every
  // answer is a run taken or 503 with Retry-After, and every run taken is there after.
  std::mutex m;
  std::set<std::string> taken;
  std::vector<std::string> wrong;
  std::atomic<bool> stopSending{false};
  // Numbering starts at 100 to stay clear of variants 1 and 2 used above; a run already stored
  // would be answered 200 and land in wrong.
  std::atomic<int> next{100}, refusedForNow{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      // Odd threads send to the second server and even ones to the first, so both are under load
      // when the database stops.
      const unsigned short port = t % 2 ? two.port() : one.port();
      while (!stopSending) {
        Reply r = submit(port, "load" + std::to_string(t), 10 + t, variant(next++));
        // Taken only after the reply has come, so the submissions overlap and just the bookkeeping
        // is done one at a time.
        std::lock_guard lock(m);
        if (r.status == 201) taken.insert(str(r.json(), "id"));
        else if (r.status == 503 && !r.headers["Retry-After"].empty()) ++refusedForNow;
        else wrong.push_back(std::to_string(r.status) + " " + r.body);
      }
    });
  // Asks the condition under the same lock the senders hold while they change the set, then lets
  // go of it before yielding. Gives false when 60 seconds pass first.
  auto waitFor = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(m);
        if (done()) return true;
      }
      std::this_thread::yield();
    }
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return taken.size() >= 10; }));
  pg.stop();
  EXPECT_TRUE(waitFor([&] { return refusedForNow >= 10; }));
  EXPECT_EQ(get(two.port(), "/api/board").status, 503);
  ASSERT_TRUE(pg.start());
  // Counting on from here demands ten more runs after the restart; a fixed total could be met by
  // runs taken before the stop.
  std::size_t before = 0;
  {
    std::lock_guard lock(m);
    before = taken.size();
  }
  EXPECT_TRUE(waitFor([&] { return taken.size() >= before + 10; }));
  stopSending = true;
  // After the joins nobody else touches taken and wrong, so the checks below read them without the
  // lock.
  for (std::thread& t : senders) t.join();
  EXPECT_TRUE(wrong.empty()) << (wrong.empty() ? "" : wrong.front());
  for (const std::string& id : taken) EXPECT_EQ(get(one.port(), "/api/runs/" + id).status, 200) << id;
  // Six players have runs, "one", "two" and "load0" to "load3", and each shows once with their
  // best, however many runs the load stored.
  EXPECT_EQ(get(two.port(), "/api/board").json().at("entries").as_array().size(), 6u);
}

}  // namespace
}  // namespace sorori::test

namespace sorori::test {
namespace {

// Collects standard output only, so a caller who wants the error text adds a redirection to the
// command. status is what pclose returns, 0 for a command that ended well, and -1 if no pipe could
// be opened.
std::string runCommand(const std::string& command, int& status) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  status = f ? ::pclose(f) : -1;
  return out;
}

TEST(BoardServer, ReverifyMarksTheRunsThisBuildNoLongerGivesTheirTime) {
  Folder data;
  {
    // The records are written straight to the storage, without a server to replay them, which is
    // the way to store a time the replay does not give. The block closes the storage before the
    // reverify command opens the same folder.
    auto storage = board::openSqlite(data.path);
    // As an older build verified them: one at the time this build gives, one a second faster.
    const struct {
      std::string name, file;
      int seconds;
    } rows[] = {{"holds", winningRun(), 9}, {"moved", variant(1), 8}};
    for (const auto& row : rows) {
      board::RunRecord r;
      r.id = board::sha256Hex(row.file);
      r.file = row.file;
      r.name = row.name;
      r.clearSeconds = row.seconds;
      r.lengthMs = 9152;
      r.build = "older";
      r.date = "2027-01-01T00:00:00.000Z";
      storage->addRun(r);
    }
  }
  int status = 0;
  const std::string out = runCommand(std::string(SORORI_BOARD) + " reverify --data " + data.path, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("moved: 8 s, 9152 ms no longer holds: now 9 s, 9152 ms"), std::string::npos) << out;
  EXPECT_EQ(out.find(board::sha256Hex(winningRun())), std::string::npos) << out;  // the run that holds: no line
  auto storage = board::openSqlite(data.path);
  const auto moved = storage->run(board::sha256Hex(variant(1)));
  const auto holds = storage->run(board::sha256Hex(winningRun()));
  EXPECT_TRUE(moved->stale);
  // The run that holds loses nothing and has its build renewed; the other is marked stale, which
  // takes it off the board below but does not delete it.
  EXPECT_FALSE(holds->stale);
  EXPECT_NE(holds->build, "older");
  ASSERT_EQ(storage->board(false, 0, 10).size(), 1u);
  EXPECT_EQ(storage->board(false, 0, 10)[0].name, "holds");
}

TEST(BoardServer, AReplayIsShutInAndCutAtItsCpuLimit) {
  Folder data;
  // The wall-clock limit is set to a minute so that the one second of CPU time runs out first, and
  // the reason has to name that limit.
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--replay-cpu-s", "1", "--replay-wall-ms", "60000"}));
  ASSERT_NE(board.port(), 0);
  std::string endless = "click 4920 3960\ntick 1\nmove 360 6000\n";
  for (int i = 0; i < 60000; ++i) endless += "wait 3600000\n";
  const Reply r = submit(board.port(), "cpu", 1, endless);
  EXPECT_EQ(r.status, 422);
  EXPECT_NE(str(r.json(), "reason").find("CPU time limit of 1 s"), std::string::npos) << r.body;
}

}  // namespace
}  // namespace sorori::test

namespace sorori::test {
namespace {

TEST(BoardServer, ThePageIsServedBesideTheApiAndNothingOutsideIt) {
  Folder data, site;
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before the server starts.
  std::ofstream(site.path + "/index.html") << "<!doctype html><title>ソロリメイズ</title>";
  std::ofstream(site.path + "/game.js") << "// the game";
  std::ofstream(data.path + "/secret.txt") << "not for the page";
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--site", site.path}));
  ASSERT_NE(board.port(), 0);
  // Both folders lie side by side in /tmp, so the path with "/../" and the data folder's name does
  // lead to an existing file; its 404 shows the path was refused and not merely empty. An empty
  // body in a row is not compared.
  struct Case {
    std::string target;
    int status;
    std::string type, body;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>ソロリメイズ</title>"},
      {"/game.js", 200, "text/javascript", "// the game"},
      {"/api/board", 200, "application/json", ""},
      {"/../" + std::filesystem::path(data.path).filename().string() + "/secret.txt", 404, "application/json", ""},
      {"/%2e%2e/secret.txt", 404, "application/json", ""},
      {"/nothing.html", 404, "application/json", ""},
  };
  for (const Case& c : cases) {
    Reply r = get(board.port(), c.target);
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.headers["Content-Type"], c.type) << c.target;
    if (!c.body.empty()) {
      EXPECT_EQ(r.body, c.body) << c.target;
    }
  }
}

TEST(BoardServer, AnAddressOverItsRateWaits) {
  Folder data;
  BoardProcess board(SORORI_BOARD, boardArgs(data.path, {"--requests-per-minute", "5"}));
  ASSERT_NE(board.port(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get(board.port(), "/api/board").status, 200) << i;
  Reply over = get(board.port(), "/api/board");
  EXPECT_EQ(over.status, 429);
  // atoi gives 0 for an empty string, so a missing Retry-After fails here too.
  EXPECT_GE(std::atoi(over.headers["Retry-After"].c_str()), 1);
  EXPECT_EQ(str(over.json(), "error"), "too_many_requests");
}

}  // namespace
}  // namespace sorori::test

namespace sorori::test {
namespace {

// A small file system of the test's own (tmpfs; root only), unmounted at the end.
struct SmallDisk {
  // The folder is a member, so it is removed after the destructor's body has run, when the file
  // system on it has been unmounted.
  Folder folder;
  bool mounted = false;
  explicit SmallDisk(const std::string& size) {
    int status = 0;
    runCommand("mount -t tmpfs -o size=" + size + " tmpfs " + folder.path + " 2>&1", status);
    mounted = status == 0;
  }
  bool resize(const std::string& size) {
    int status = 0;
    // A remount changes the size limit and keeps the files, so the board can go on with its open
    // database while it gains room.
    runCommand("mount -o remount,size=" + size + " " + folder.path + " 2>&1", status);
    return status == 0;
  }
  ~SmallDisk() {
    int status = 0;
    if (mounted) runCommand("umount " + folder.path + " 2>&1", status);
  }
};

TEST(BoardServer, AFullDiskAsksToComeBackAndLosesNothing) {
  SmallDisk disk("1m");
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  std::set<std::string> taken;
  {
    // The board gets a folder inside the mount that does not exist yet and has to create it. The
    // disk is declared before the boards, so it is destroyed after them.
    BoardProcess board(SORORI_BOARD, boardArgs(disk.folder.path + "/board", {"--submissions-per-minute", "1000000",
                                                                            "--submissions-per-key-per-minute", "1000000"}));
    ASSERT_NE(board.port(), 0);
    int full = 0;
    // Stops after three refusals, so the board is asked again while the disk is still full. If 400
    // runs were to fit, the check on full below fails.
    for (int n = 0; n < 400 && full < 3; ++n) {
      Reply r = submit(board.port(), "disk", 1, variant(n));
      if (r.status == 201) {
        taken.insert(str(r.json(), "id"));
      } else {
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_FALSE(r.headers["Retry-After"].empty());
        EXPECT_EQ(str(r.json(), "error"), "storage_unavailable");
        ++full;
      }
    }
    EXPECT_EQ(full, 3) << "the disk never filled";
    EXPECT_FALSE(taken.empty());
    EXPECT_TRUE(board.alive());
    // Room again: the same board takes runs again, and has every run it took.
    ASSERT_TRUE(disk.resize("64m"));
    // Number 1000 lies beyond the loop's 0 to 399, so this run is new whatever was stored before,
    // and 201 is the one right answer.
    EXPECT_EQ(submit(board.port(), "disk", 1, variant(1000)).status, 201);
    for (const std::string& id : taken) EXPECT_EQ(get(board.port(), "/api/runs/" + id).status, 200) << id;
  }
  BoardProcess again(SORORI_BOARD, boardArgs(disk.folder.path + "/board"));
  ASSERT_NE(again.port(), 0);
  for (const std::string& id : taken) EXPECT_EQ(get(again.port(), "/api/runs/" + id).status, 200) << id;
}

}  // namespace
}  // namespace sorori::test

namespace sorori::test {
namespace {

TEST(BoardServer, ARefusalGivesTheDriversOwnFault) {
  Folder data;
  BoardProcess board(SORORI_BOARD, boardArgs(data.path));
  ASSERT_NE(board.port(), 0);
  const std::string win = winningRun();
  std::string badLine = win;
  badLine.replace(badLine.find("move 360 5520"), 13, "move 360");
  // One fault of each kind: a command lacking an argument, bytes that are no text, a negative
  // wait, and a command after the end. The board has to give the same words for them as the
  // command-line driver.
  const std::string runs[] = {
      badLine,
      std::string(64, '\0'),
      "click 4920 3960\ntick 1\nwait -5\n",
      win + "tick 1\nclick 4860 5880\nclose\ntick 1\n",  // a command after the program's end
  };
  int n = 0;
  for (const std::string& run : runs) {
    const std::string path = data.path + "/run" + std::to_string(n++) + ".scn";
    std::ofstream(path, std::ios::binary) << run;
    int status = 0;
    // The order of the redirections matters: standard error is sent to the pipe first, then
    // standard output is dropped. The other way round both would be dropped and driver would be
    // empty.
    std::string driver = runCommand(std::string(SORORI_SCRIPT) + " " + path + " 2>&1 >/dev/null", status);
    ASSERT_EQ(driver.rfind("sorori-script: ", 0), 0u) << driver;
    // 15 is the length of the "sorori-script: " prefix checked above. What is left is the first
    // line without the prefix and its newline, to be matched exactly by the reason.
    driver = driver.substr(15, driver.find('\n') - 15);
    const Reply r = submit(board.port(), "f", 1, run);
    EXPECT_EQ(r.status, 422) << r.body;
    EXPECT_EQ(str(r.json(), "reason"), driver);
  }
}

}  // namespace
}  // namespace sorori::test

namespace sorori::test {
namespace {

TEST(BoardServer, TheBoardIsKeptInTheDataHomeUnlessToldWhere) {
  Folder home;
  ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
  {
    BoardProcess board(SORORI_BOARD, {"--port", "0"});
    ASSERT_NE(board.port(), 0);
    EXPECT_EQ(submit(board.port(), "home", 1, winningRun()).status, 201);
  }
  EXPECT_TRUE(std::filesystem::exists(home.path + "/sorori-board/board.sqlite3"));
  // A relative XDG_DATA_HOME counts for nothing, and without HOME there is no place to keep it.
  ::setenv("XDG_DATA_HOME", "relative", 1);
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because the pointer from getenv need not stay valid once the variable is
  // unset.
  const std::string savedHome = oldHome ? oldHome : "";
  ::unsetenv("HOME");
  int status = 0;
  const std::string out = runCommand(std::string(SORORI_BOARD) + " --port 0 2>&1", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("give --data DIR"), std::string::npos) << out;
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace sorori::test
