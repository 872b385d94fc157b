/*
 * Finds, reads and replaces the one kept best run. The keeper notes runs as they end, turns the
 * won ones into text and hands each to keepIfFaster(), which holds a lock file while it reads the
 * kept file, compares and writes. Reading a kept file also plays it, so the comparison rests on a
 * clear time that was reached and not just named. Failures come back as values or go to the
 * caller's report, which may be empty.
 */
#include "app/best/best_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "app/runs/atomic_file.h"
#include "script/text.h"

namespace sorori {

namespace {

namespace fs = std::filesystem;

// A kept run longer than this is no run of this game (an hour of moves is a few MB).
constexpr std::size_t kMaxBestRunBytes = std::size_t{64} << 20;

std::string systemError(int err) { return std::error_code(err, std::generic_category()).message(); }

// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  // After the swap `o` holds the old descriptor and closes it when it goes, so each one is closed
  // once.
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reads what is at `path` without ever blocking on it (a FIFO is no kept run).
std::variant<std::string, NoBestRun, UnusableBestRun> readFile(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    // Just a name with nothing behind it counts as "none kept". Other failures, such as a refused
    // permission, make the file unusable, and keepIfFaster() then moves it aside before it writes.
    if (errno == ENOENT) return NoBestRun{};
    return UnusableBestRun{"cannot be opened: " + systemError(errno)};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return UnusableBestRun{"cannot be read: " + systemError(errno)};
  // A directory can be opened for reading too, so the kind is checked here. Asking the open
  // descriptor and not the path means the answer is about the very file read below.
  if (!S_ISREG(st.st_mode)) return UnusableBestRun{"is not a regular file"};
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxBestRunBytes) return UnusableBestRun{"is too large for a run"};
  std::string text;
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return UnusableBestRun{"cannot be read: " + systemError(errno)};
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // The size from fstat holds for that moment only, and the file may grow while it is read.
    // Counting again after each piece of at most 16 KiB stops the text at one piece over the
    // limit.
    if (text.size() > kMaxBestRunBytes) return UnusableBestRun{"is too large for a run"};
  }
  return text;
}

// A name beside `path` that nothing has yet: PATH.unusable-STAMP[-N].
fs::path asideName(const fs::path& path, std::string_view stamp) {
  std::string base = path.string();
  base.append(".unusable");
  if (!stamp.empty()) base.append("-").append(stamp);
  fs::path candidate = base;
  std::error_code ec;
  // symlink_status() does not follow links, so a link that leads nowhere still counts as a name in
  // use. For the stamp 2026-12-19T024500Z the names tried are
  // best.scn.unusable-2026-12-19T024500Z, then the same with -2, -3 and so on.
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
    std::string numbered = base;
    numbered.append("-").append(std::to_string(n));
    candidate = numbered;
  }
  return candidate;
}

}  // namespace

fs::path bestRunPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // An empty or relative XDG_DATA_HOME is passed over as if unset: with "data" there and
  // HOME=/home/me, the base is /home/me/.local/share.
  if (data && *data && fs::path(data).is_absolute()) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "sorori-maze" / "best.scn";
}

BestRunFile readBestRun(const fs::path& path, RunCheck keep, CheckedRun* checked) {
  auto read = readFile(path);
  if (auto* none = std::get_if<NoBestRun>(&read)) return *none;
  if (auto* bad = std::get_if<UnusableBestRun>(&read)) return *bad;
  std::string& text = std::get<std::string>(read);
  auto pass = checkRun(std::string_view(text), scenario::shownName(path.string()), keep);
  if (std::holds_alternative<scenario::Fault>(pass)) return UnusableBestRun{"does not play to the clear screen"};
  // The check above reads `text` through a view, so it has to come before the text is moved away
  // here. `checked` is filled in only after both steps succeed; on any other result the caller's
  // object is untouched.
  auto run = bestRunOf(std::get<CheckedRun>(pass), std::move(text));
  if (auto* bad = std::get_if<UnusableBestRun>(&run)) return *bad;
  if (checked) *checked = std::get<CheckedRun>(std::move(pass));
  return std::get<BestRun>(std::move(run));
}

// True means that `run` now stands at `path`. The one false that reports nothing is a kept run
// that `run` does not beat.
bool keepIfFaster(const fs::path& path, const BestRun& run, const BestRunReport& report) {
  const auto say = [&](const BestRunOutcome& line) {
    if (report) report(line);
  };
  const std::string where = scenario::shownName(path.string());
  const fs::path folder = path.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    say(BestRunNotKept{ec.message(), scenario::shownName(folder.string())});
    return false;
  }
  // One game at a time reads, compares and writes: of two finishing at once, the faster
  // stands whichever comes second.
  Fd lock(::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock) {
    say(BestRunNotKept{systemError(errno), where});
    return false;
  }
  // Waits for as long as another game holds the lock, starting over when a signal interrupts. The
  // lock is on a file of its own because the write below renames a new file onto `path`, and a
  // lock on the old one would keep nobody out. It ends when `lock` closes, on every way out.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      say(BestRunNotKept{systemError(errno), where});
      return false;
    }
  }
  const BestRunFile kept = readBestRun(path);
  if (const auto* best = std::get_if<BestRun>(&kept); best && !beats(run, *best)) return false;
  // Moved before anything is written, so when the rename fails the unusable file is still in its
  // place and no new run has replaced it.
  if (const auto* bad = std::get_if<UnusableBestRun>(&kept)) {
    std::string stamp = run.setAt;
    std::erase(stamp, ':');
    const fs::path aside = asideName(path, stamp);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
      say(BestRunNotKept{"the file there " + bad->why + " and cannot be put aside (" + systemError(errno) + ")", where});
      return false;
    }
    say(BestRunSetAside{bad->why, where, scenario::shownName(aside.string())});
  }
  std::string why;
  std::optional<AtomicFile> out = AtomicFile::open(path.string(), true, why, "the best run", AtomicFile::Partial::Dropped);
  if (!out) {
    say(BestRunNotKept{why, {}});  // the line names the place
    return false;
  }
  // A write that fails leaves the kept best as it was.
  out->append(run.text);
  if (!out->finish()) {
    say(BestRunNotKept{out->error(), {}});
    return false;
  }
  say(NewBestRun{run.seconds, where});
  return true;
}

BestRunKeeper::BestRunKeeper(Program& program, Options options, BestRunReport report)
    : options_(std::move(options)), report_(std::move(report)) {
  if (options_.afterDrawn) {
    // A task the host still holds once the keeper is gone does nothing.
    runs_.ended = [this] {
      // The task holds a weak pointer and not `this`. `self_` is the last member and so the first
      // destroyed, which makes lock() come back empty for a task run later.
      options_.afterDrawn([alive = std::weak_ptr<BestRunKeeper*>(self_)] {
        if (auto keeper = alive.lock()) (*keeper)->settle();
      });
    };
  }
  runs_.watch(program);
}

BestRunKeeper::~BestRunKeeper() {
  // Stops the watching first, so that no run is noted while the last ones are settled.
  runs_.unwatch();
  settle();
}

void BestRunKeeper::settle() {
  for (const CourseRuns::Ended& ended : runs_.take()) {
    // Passes over runs that were not won, and all runs when bestRunPath() found no place. The time
    // of a kept run is asked for below, so it is the time of settling.
    if (!ended.clearSeconds || options_.path.empty()) continue;
    auto won = wonRun(ended, options_.version, options_.now());
    if (auto* bad = std::get_if<UnusableBestRun>(&won)) {
      if (report_) report_(BestRunNotKept{"this run " + bad->why + " and is not kept as the best", {}});
      continue;
    }
    keepIfFaster(options_.path, std::get<BestRun>(won), report_);
  }
}

}  // namespace sorori
