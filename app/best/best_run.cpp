#include "app/best/best_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

#include "frame/screen_flow.h"
#include "script/scenario.h"
#include "script/text.h"

namespace sorori {

namespace {

namespace fs = std::filesystem;

// A kept run longer than this is no run of this game (an hour of moves is a few MB).
constexpr std::size_t kMaxBestRunBytes = std::size_t{64} << 20;

constexpr std::string_view kFirstLine = "# ソロリメイズ: the best run, kept by sorori-maze ";
constexpr std::string_view kBestPrefix = "# best: ";

std::string systemError(int err) { return std::error_code(err, std::generic_category()).message(); }

// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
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

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The second opening line: "# best: 9 s, set 2026-12-19T02:45:00Z".
std::optional<std::pair<std::int32_t, std::string>> bestLine(std::string_view line) {
  if (!line.starts_with(kBestPrefix)) return std::nullopt;
  line.remove_prefix(kBestPrefix.size());
  std::int32_t seconds = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), seconds);
  if (ec != std::errc() || seconds < 0) return std::nullopt;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  constexpr std::string_view kSet = " s, set ";
  if (!line.starts_with(kSet)) return std::nullopt;
  line.remove_prefix(kSet.size());
  line = scenario::trim(line);
  if (line.empty()) return std::nullopt;
  return std::pair{seconds, std::string(line)};
}

// The click on "ＳＴＡＲＴ" of a fresh game's title, as the title lays it out.
std::string startClick() {
  HeadlessProgram program;
  const rt::Form& title = *program.runtime().currentForm();
  for (const auto& c : title.controls()) {
    if (c->Caption.get() == "ＳＴＡＲＴ") {
      const rt::Rect r = c->bounds();
      return "click " + std::to_string(r.left + r.width / 2) + " " + std::to_string(r.top + r.height / 2) +
             "  # ＳＴＡＲＴ on the title: a fresh course\n";
    }
  }
  return {};
}

// Reads what is at `path` without ever blocking on it (a FIFO is no kept run).
std::variant<std::string, NoBestRun, UnusableBestRun> readFile(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT) return NoBestRun{};
    return UnusableBestRun{"cannot be opened: " + systemError(errno)};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return UnusableBestRun{"cannot be read: " + systemError(errno)};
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
  if (data && *data && fs::path(data).is_absolute()) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "sorori-maze" / "best.scn";
}

std::string bestRunText(std::string_view version, std::int32_t seconds, std::string_view setAt,
                        std::string_view runLines) {
  std::string text;
  text += kFirstLine;
  text += version;
  text += "\n";
  text += kBestPrefix;
  text += std::to_string(seconds) + " s, set " + std::string(setAt) + "\n";
  text += "# From a fresh game: the click on ＳＴＡＲＴ, then the run at its own times from the course\n";
  text += "# coming on view. sorori-maze --replay FILE watches it, --ghost FILE races it.\n";
  text += startClick();
  text += runLines;
  return text;
}

std::optional<std::int32_t> replayedClearTime(std::string_view text) {
  HeadlessProgram program;
  // The first run's end: the screen that took over from the course.
  struct Watch : rt::Observer {
    explicit Watch(Program& p) : program(p) {}
    void shown(const rt::Form& form, std::int64_t) override {
      if (form.name() == kCourseScreen) {
        onCourse = true;
      } else if (onCourse && !ended) {
        ended = true;
        if (form.name() == kClearScreen) seconds = program.module1().ElapsedSeconds;
      }
    }
    Program& program;
    bool onCourse = false, ended = false;
    std::optional<std::int32_t> seconds;
  } watch(program);
  program.runtime().observe(watch);
  std::int64_t number = 0;
  bool fault = false;
  while (!text.empty() && !watch.ended) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    auto parsed = scenario::parseLine(line, ++number);
    if (std::holds_alternative<scenario::Fault>(parsed)) {
      fault = true;
      break;
    }
    if (const auto* c = std::get_if<scenario::Command>(&parsed)) {
      if (scenario::carryOut(program.runtime(), *c)) {
        fault = true;
        break;
      }
    }
  }
  program.runtime().unobserve(watch);
  if (fault) return std::nullopt;
  return watch.seconds;
}

BestRunFile readBestRun(const fs::path& path) {
  auto read = readFile(path);
  if (auto* none = std::get_if<NoBestRun>(&read)) return *none;
  if (auto* bad = std::get_if<UnusableBestRun>(&read)) return *bad;
  std::string& text = std::get<std::string>(read);
  const std::size_t first = text.find('\n');
  const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos || !std::string_view(text).substr(0, first).starts_with(kFirstLine)) {
    return UnusableBestRun{"is not a kept best run"};
  }
  const auto best = bestLine(std::string_view(text).substr(first + 1, second - first - 1));
  if (!best) return UnusableBestRun{"does not say its clear time"};
  const auto replayed = replayedClearTime(text);
  if (!replayed) return UnusableBestRun{"does not play to the clear screen"};
  if (*replayed != best->first) {
    return UnusableBestRun{"plays to a clear time of " + std::to_string(*replayed) + " s, not the " +
                           std::to_string(best->first) + " s it names"};
  }
  return BestRun{best->first, best->second, std::move(text)};
}

bool keepIfFaster(const fs::path& path, const BestRun& run, const BestRunReport& report) {
  const auto say = [&](const std::string& line) {
    if (report) report(line);
  };
  const std::string where = scenario::shownName(path.string());
  const fs::path folder = path.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    say("cannot keep the best run in " + scenario::shownName(folder.string()) + ": " + ec.message());
    return false;
  }
  // One game at a time reads, compares and writes: of two finishing at once, the faster
  // stands whichever comes second.
  Fd lock(::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock) {
    say("cannot keep the best run in " + where + ": " + systemError(errno));
    return false;
  }
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      say("cannot keep the best run in " + where + ": " + systemError(errno));
      return false;
    }
  }
  const BestRunFile kept = readBestRun(path);
  if (const auto* best = std::get_if<BestRun>(&kept); best && best->seconds <= run.seconds) return false;
  if (const auto* bad = std::get_if<UnusableBestRun>(&kept)) {
    std::string stamp = run.setAt;
    std::erase(stamp, ':');
    const fs::path aside = asideName(path, stamp);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
      say("the kept best run " + where + " " + bad->why + " and cannot be put aside (" + systemError(errno) +
          "): the new best is not kept");
      return false;
    }
    say("the kept best run " + where + " " + bad->why + "; it is kept as " + scenario::shownName(aside.string()));
  }
  // Written beside, on disk, then renamed into place; made as any new file of the
  // player's is (the umask applies), under a name nothing else has.
  std::string temporary;
  Fd out;
  std::random_device random;
  for (int tries = 0; !out && tries < 100; ++tries) {
    temporary = path.string() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    out = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out && errno != EEXIST) break;
  }
  if (!out) {
    say("cannot keep the best run in " + where + ": " + systemError(errno));
    return false;
  }
  const bool written = writeAll(out.get(), run.text) && ::fsync(out.get()) == 0;
  const int err = errno;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int why = written ? errno : err;
    ::unlink(temporary.c_str());
    say("cannot keep the best run in " + where + ": " + systemError(why));
    return false;
  }
  if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
  say("a new best run: " + std::to_string(run.seconds) + " s, kept in " + where);
  return true;
}

BestRunKeeper::BestRunKeeper(Program& program, Options options, BestRunReport report)
    : program_(program), options_(std::move(options)), report_(std::move(report)) {
  program_.runtime().observe(*this);
}

BestRunKeeper::~BestRunKeeper() { program_.runtime().unobserve(*this); }

void BestRunKeeper::input(const rt::Input& input) {
  if (lines_) run_ += lines_->lines(input);
}

void BestRunKeeper::shown(const rt::Form& form, std::int64_t t) {
  if (form.name() == kCourseScreen) {
    // Every entry is a fresh course: the run is recorded from here, at times from here.
    lines_.emplace(t);
    run_.clear();
    return;
  }
  if (!lines_) return;
  lines_.reset();
  if (form.name() != kClearScreen || options_.path.empty()) return;
  BestRun run{program_.module1().ElapsedSeconds, options_.now(), {}};
  run.text = bestRunText(options_.version, run.seconds, run.setAt, run_);
  run_.clear();
  // Kept only if it plays back to the same clear time from a fresh game.
  if (replayedClearTime(run.text) != run.seconds) {
    if (report_) report_("this run does not play back to its clear time and is not kept as the best");
    return;
  }
  keepIfFaster(options_.path, run, report_);
}

}  // namespace sorori
