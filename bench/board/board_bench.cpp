// sorori-board-bench: the board's figures, each as a ratio against a baseline measured in the
// same run, over interleaved rounds (median and spread), written as the board's section of
// docs/performance.md.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "board/sha256.h"
#include "board/storage.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts a copy, so the caller's lists stay in the order of the rounds, which main() needs to pair
// the p99 figures.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // An even count takes the mean of the middle two: {1, 2, 3, 4} gives 2.5. An empty list gives 0.
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Picks a measured value by rank, without interpolating: p = 0.99 of 2000 values is index 1980,
  // the twentieth largest. The cap keeps p = 1 inside the list.
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
std::string fixed(double v, int digits) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << v;
  return s.str();
}
// "median (min–max)" of the rounds.
std::string spread(const std::vector<double>& v, int digits) {
  // Needs at least one value, as the results of min_element and max_element are dereferenced. {10,
  // 12, 11} with one digit gives "11.0 (10.0–12.0)".
  return fixed(median(v), digits) + " (" + fixed(*std::min_element(v.begin(), v.end()), digits) + "–" +
         fixed(*std::max_element(v.begin(), v.end()), digits) + ")";
}

// A file that cannot be opened reads as the empty string, so main() can start a performance page
// that does not exist yet.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `argv` with `input` on its standard input and its output thrown away; the wall time.
double timed(std::vector<std::string> argv, const std::string& input) {
  int in[2];
  if (::pipe(in) != 0) return -1;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> a;
    // execv() wants writable pointers ending in a null one, and searches no PATH: the first entry
    // has to be a path.
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    ::execv(a[0], a.data());
    ::_exit(127);
  }
  ::close(in[0]);
  std::size_t done = 0;
  // A pipe may take only part of the input at a time. If the child exits without reading it all,
  // write() fails instead of killing the bench, because main() ignores SIGPIPE, and the loop ends.
  while (done < input.size()) {
    const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms(Clock::now() - start);
}

// A board server run as a child process for the life of the object. The constructor returns once
// the server has printed its address; the destructor sends SIGTERM and waits for the exit.
class Board {
 public:
  Board(const std::string& binary, std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    args.insert(args.begin(), binary);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> a;
      for (std::string& s : args) a.push_back(s.data());
      a.push_back(nullptr);
      ::execv(a[0], a.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c[256];
    // The first line may arrive in pieces. The parent has closed its own write end by now, so a
    // server that exits early gives end of file here rather than an endless wait.
    while (line.find('\n') == std::string::npos) {
      const ssize_t n = ::read(out[0], c, sizeof c);
      if (n <= 0) break;
      line.append(c, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const std::size_t at = line.find("127.0.0.1:");
    if (at == std::string::npos) throw std::runtime_error("the board did not start: " + line);
    port_ = static_cast<unsigned short>(std::stoi(line.substr(at + 10)));
  }
  ~Board() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  unsigned short port() const { return port_; }
  // The server's resident memory now and at its peak, in MiB.
  std::pair<double, double> memory() const {
    // Linux gives these values in kB. For "VmRSS: 20480 kB" the six-character label is cut off,
    // stod() skips the blanks and stops before the unit, and dividing by 1024 gives 20 MiB.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    double rss = 0, hwm = 0;
    while (std::getline(in, line)) {
      if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
      if (line.rfind("VmHWM:", 0) == 0) hwm = std::stod(line.substr(6)) / 1024;
    }
    return {rss, hwm};
  }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// One kept-alive connection.
class Client {
 public:
  explicit Client(unsigned short port) : stream_(ioc_) { stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port)); }
  // Blocks until the whole answer is read, so a client never has more than one request under way.
  int send(http::verb method, const std::string& target, const std::string& body = "", const std::string& key = "") {
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!key.empty()) req.set("Board-Key", key);
    req.body() = body;
    req.prepare_payload();
    http::write(stream_, req);
    http::response<http::string_body> res;
    http::read(stream_, buffer_, res);
    return static_cast<int>(res.result_int());
  }

 private:
  net::io_context ioc_;
  beast::tcp_stream stream_;
  // Kept between calls, since a read may take in bytes beyond the answer it parses and the next
  // read has to start from them.
  beast::flat_buffer buffer_;
};

// Set far above what the clients here can send, so that the figures show the server's work and not
// its rate limits.
const std::vector<std::string> kFastLimits = {"--requests-per-minute", "100000000", "--submissions-per-minute",
                                              "100000000", "--submissions-per-key-per-minute", "100000000"};

// A board folder with `runs` stored runs of as many players, written in one transaction.
void fill(const std::string& folder, std::int64_t runs) {
  sorori::board::openSqlite(folder);  // the tables
  sqlite3* db = nullptr;
  sqlite3_open((fs::path(folder) / "board.sqlite3").c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* run = nullptr;
  sqlite3_stmt* best = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO runs (id, file, name, clear_seconds, length_ms, splits, fair, unfair_tick, tool, "
                     "build, date, stale) VALUES (?, ?, ?, ?, ?, '1,2,3,4,5,6,7,8,9,10,11,12', 1, -1, 0, 'bench', ?, 0)",
                     -1, &run, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO bests (name, tool, id, clear_seconds, length_ms, date) VALUES (?, 0, ?, ?, ?, ?)",
                     -1, &best, nullptr);
  // The fixed seed gives the same data on each call, so a smaller board holds the first runs of a
  // larger one. Higher bits are used below because the lowest bit of x merely alternates,
  // multiplier and increment both being odd.
  std::uint64_t x = 28;
  for (std::int64_t i = 0; i < runs; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    const std::string file = "run " + std::to_string(i);
    const std::string id = sorori::board::sha256Hex(file);
    const std::string name = "p" + std::to_string(i);
    // Gives 9 to 128 seconds. The length adds 0 to 999 ms, so the two agree: 9 seconds and 500
    // make 9500 ms.
    const int seconds = 9 + static_cast<int>((x >> 33) % 120);
    const std::int64_t length = seconds * 1000 + static_cast<std::int64_t>((x >> 20) % 1000);
    // Keeps three digits after the point: i = 0 gives .100, i = 899 gives .999 and i = 900 is back
    // at .100.
    const std::string date = "2027-01-01T00:00:00." + std::to_string(100 + i % 900) + "Z";
    // A stepped statement must be reset before it takes new values. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so these strings need not outlive the pass.
    sqlite3_reset(run);
    sqlite3_bind_text(run, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(run, 2, file.data(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(run, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(run, 4, seconds);
    sqlite3_bind_int64(run, 5, length);
    sqlite3_bind_text(run, 6, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(run);
    sqlite3_reset(best);
    sqlite3_bind_text(best, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(best, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(best, 3, seconds);
    sqlite3_bind_int64(best, 4, length);
    sqlite3_bind_text(best, 5, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(best);
  }
  // Both statements go before the close, because sqlite3_close() refuses while one is left.
  sqlite3_finalize(run);
  sqlite3_finalize(best);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace

// The boards to be read are filled once and their servers stay up through the rounds. Each round
// measures verification, submissions, idle connections and page reads in turn and adds one value
// to each list, so a slow spell of the machine does not fall on one figure alone. The report is
// made from those lists at the end.
int main(int argc, char** argv) {
  CLI::App app{"sorori-board-bench: the board's figures"};
  std::string board, script, runPath, out;
  int rounds = 5, reps = 20, clients = 8, workers = 4, reads = 2000, idleCount = 10000;
  double loadSeconds = 5;
  app.add_option("--board", board)->required();
  app.add_option("--script", script)->required();
  app.add_option("--run", runPath)->required();
  // The lower limits of rounds, repetitions and reads keep the lists that reach spread() from
  // being empty.
  app.add_option("--rounds", rounds)->capture_default_str()->check(CLI::Range(1, 100));
  app.add_option("--reps", reps, "verifications per round and program")->capture_default_str()->check(CLI::Range(1, 10000));
  app.add_option("--clients", clients, "connections of the load generator")->capture_default_str()->check(CLI::Range(1, 1000));
  app.add_option("--replay-workers", workers)->capture_default_str()->check(CLI::Range(1, 256));
  app.add_option("--load-seconds", loadSeconds)->capture_default_str()->check(CLI::Range(0.5, 600.0));
  app.add_option("--reads", reads, "page reads per round and size")->capture_default_str()->check(CLI::Range(10, 1000000));
  app.add_option("--idle", idleCount, "idle connections held")->capture_default_str()->check(CLI::Range(1, 100000));
  app.add_option("--out", out, "the performance page to write the board's section into");
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  const std::string replay = (fs::path(board).parent_path() / "sorori-board-replay").string();
  // The idle connections need a descriptor each, here and in the server (which inherits this).
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  // Leaves 200 descriptors for everything else: 10000 idle connections need a limit of 10200, and
  // a limit of 4096 leaves room for 3896.
  if (files.rlim_cur < static_cast<rlim_t>(idleCount) + 200) {
    std::cerr << "board-bench: the open-file limit " << files.rlim_cur << " holds fewer than " << idleCount
              << " idle connections: fewer are held\n";
    idleCount = static_cast<int>(files.rlim_cur) - 200;
  }

  const std::string run = readFile(runPath);
  // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/sorori-board-bench-XXXXXX";
  const std::string work = ::mkdtemp(tmpl);
  fs::create_directories(work + "/empty");

  // --- Sizes of the board read: one folder and one server each.
  const std::vector<std::int64_t> sizes = {1000, 100000, 1000000};
  // Held by pointer because a growing vector would copy a Board and destroy the old one, and that
  // destructor stops the server.
  std::vector<std::unique_ptr<Board>> readers;
  for (std::int64_t n : sizes) {
    const std::string folder = work + "/size" + std::to_string(n);
    std::cerr << "board-bench: storing " << n << " runs\n";
    fill(folder, n);
    std::vector<std::string> args = {"--data", folder, "--port", "0"};
    args.insert(args.end(), kFastLimits.begin(), kFastLimits.end());
    readers.push_back(std::make_unique<Board>(board, args));
  }

  std::vector<double> verifyRatio, verifyMs, scriptMs, perSecond, restMiB, loadMiB, idleMiB;
  std::vector<std::vector<double>> p99(sizes.size()), p50(sizes.size());
  for (int r = 0; r < rounds; ++r) {
    std::cerr << "board-bench: round " << r + 1 << " of " << rounds << "\n";
    // Verification: the worker (sandbox, replay, verdict) against sorori-script on the same
    // file, interleaved one by one.
    std::vector<double> v, s;
    for (int i = 0; i < reps; ++i) {
      s.push_back(timed({script, "-"}, run));
      v.push_back(timed({replay, work + "/empty", "10", std::to_string(std::int64_t{1} << 30), "8388608"}, run));
    }
    verifyMs.push_back(median(v));
    scriptMs.push_back(median(s));
    // Divides medians of the same round, so a machine that is slower in one round weighs on both
    // sides.
    verifyRatio.push_back(median(v) / median(s));

    // Submissions a second: a fresh board, `clients` connections sending distinct winning runs.
    {
      // New for each round: the counter below starts at 0 again, so the same texts are sent again
      // and have to meet a board without them.
      const std::string folder = work + "/load" + std::to_string(r);
      // Each client waits for its answer before sending again, so no more than `clients`
      // submissions are ever pending, and the queue is given that length.
      std::vector<std::string> args = {"--data", folder, "--port", "0", "--replay-workers", std::to_string(workers),
                                       "--replay-queue", std::to_string(clients)};
      args.insert(args.end(), kFastLimits.begin(), kFastLimits.end());
      Board b(board, args);
      {
        Client warm(b.port());
        warm.send(http::verb::get, "/api/board");
      }
      restMiB.push_back(b.memory().first);
      std::atomic<int> next{0}, taken{0};
      const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(loadSeconds));
      const auto start = Clock::now();
      std::vector<std::thread> senders;
      for (int c = 0; c < clients; ++c)
        senders.emplace_back([&, c] {
          Client client(b.port());
          while (Clock::now() < until) {
            // The shared atomic counter hands each number out once; written at the end of the
            // body, it makes each submitted text distinct.
            const int n = next++;
            const int status = client.send(http::verb::post, "/api/runs?name=p" + std::to_string(c),
                                           run + "# " + std::to_string(n) + "\n", "bench-key-000000-" + std::to_string(c));
            // Any answer but 201 takes up time without adding to the figure.
            if (status == 201) ++taken;
          }
        });
      for (std::thread& t : senders) t.join();
      // The time runs to the last join, because requests begun before the deadline are finished
      // and counted after it: 500 taken in 5.02 s make 99.6 a second.
      perSecond.push_back(taken / std::chrono::duration<double>(Clock::now() - start).count());
      loadMiB.push_back(b.memory().second);
      // Idle connections held open.
      net::io_context ioc;
      // Declared after ioc, so the sockets close before their context is destroyed, and both go
      // before b stops the server.
      std::vector<tcp::socket> idle;
      for (int i = 0; i < idleCount; ++i) {
        idle.emplace_back(ioc);
        idle.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), b.port()));
      }
      {
        Client c(b.port());  // answered once every idle one is taken
        c.send(http::verb::get, "/api/board");
      }
      // Takes the resident figure, since the peak would still show the load before it.
      idleMiB.push_back(b.memory().first);
    }

    // A board page: the first page of 50, read again and again on one connection.
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      Client c(readers[k]->port());
      std::vector<double> lat;
      for (int i = 0; i < reads; ++i) {
        const auto t0 = Clock::now();
        c.send(http::verb::get, "/api/board?page=1&per_page=50");
        lat.push_back(ms(Clock::now() - t0));
      }
      p99[k].push_back(percentile(lat, 0.99));
      p50[k].push_back(percentile(lat, 0.5));
    }
  }
  // The servers are stopped before the folders they work in are removed.
  readers.clear();
  fs::remove_all(work);

  std::vector<double> ratio6;
  // Index 2 is the board of 1000000 runs and index 0 that of 1000, so a change to `sizes` has to
  // be carried over here. The division is made round by round: 3 ms against 2 ms gives 1.5.
  for (int r = 0; r < rounds; ++r) ratio6.push_back(p99[2][static_cast<std::size_t>(r)] / p99[0][static_cast<std::size_t>(r)]);
  std::ostringstream s;
  s << "## The board\n\n"
    << "Written by `scripts/bench-board` (`sorori-board-bench`, " << rounds << " interleaved rounds; median (min–max) of the "
    << "rounds) on this machine's " << std::thread::hardware_concurrency() << " cores, with the machine shared.\n\n"
    << "| figure | measured | against | budget |\n| --- | --- | --- | --- |\n"
    << "| verifying the winning run (the worker: shut in, replay, verdict) | " << spread(verifyMs, 1) << " ms | "
    << "`sorori-script` on the same file " << spread(scriptMs, 1) << " ms: " << spread(verifyRatio, 2) << " × | ≤ 1.2 × "
    << (median(verifyRatio) <= 1.2 ? "yes" : "**no**") << " |\n"
    << "| submissions a second (" << clients << " connections, " << workers << " replay workers, distinct winning runs, "
    << fixed(loadSeconds, 0) << " s) | " << spread(perSecond, 0) << " | | |\n";
  for (std::size_t k = 0; k < sizes.size(); ++k)
    s << "| p99 of a board page (50 entries) with " << sizes[k] << " stored runs, " << reads << " reads | "
      << spread(p99[k], 2) << " ms (p50 " << spread(p50[k], 2) << " ms) | "
      << (k == 2 ? spread(ratio6, 2) + " × the figure at 1000" : "") << " | " << (k == 2 ? std::string("≤ 2 × ") + (median(ratio6) <= 2 ? "yes" : "**no**") : "")
      << " |\n";
  s << "| the server's memory at rest (resident) | " << spread(restMiB, 1) << " MiB | | |\n"
    << "| its peak under the submission load | " << spread(loadMiB, 1) << " MiB | | |\n"
    << "| with " << idleCount << " idle connections held | " << spread(idleMiB, 1) << " MiB | | |\n\n";
  // Starts with its heading and ends with a blank line, which keeps it apart from a section that
  // follows.
  const std::string section = s.str();
  std::cout << section;
  if (!out.empty()) {
    std::string text = readFile(out);
    const std::size_t at = text.find("\n## The board\n");
    if (at != std::string::npos) {
      // The search finds the newline before the next heading of the same level; "###" does not
      // match. With `at` = 4 and `end` = 21, erase(5, 17) removes 5 to 21, so the newline at 4
      // stays and the next heading follows it directly.
      const std::size_t end = text.find("\n## ", at + 1);
      text.erase(at + 1, end == std::string::npos ? std::string::npos : end + 1 - (at + 1));
    }
    // Before the web page's section, which scripts/bench-web writes at the end.
    const std::size_t web = text.find("\n## The web page\n");
    // Inserting after the matched newline puts the section right before that heading. Without one
    // it is appended behind a newline, even in an empty page, because the search for the old
    // section on the next run needs a newline before the heading.
    if (web != std::string::npos) text.insert(web + 1, section);
    else text += (text.empty() || text.back() == '\n' ? "\n" : "\n\n") + section;
    // Replaces the whole file; the temporary stream is flushed and closed at the end of this
    // statement, before the message below.
    std::ofstream(out, std::ios::binary) << text;
    std::cerr << "board-bench: wrote the board's section of " << out << "\n";
  }
  return 0;
}
