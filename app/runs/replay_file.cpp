#include "app/runs/replay_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <istream>
#include <limits>
#include <mutex>
#include <optional>
#include <streambuf>
#include <system_error>
#include <thread>
#include <utility>

#include "script/open_file.h"
#include "script/reader.h"
#include "script/text.h"

namespace sorori {

namespace {

// A stream buffer over the bytes [0, limit) of an open file, read at its own offset
// (pread), so that a pass over the file does not depend on where another left the
// descriptor. A failed read throws std::system_error, as the driver's file input does.
class FileBytes : public std::streambuf {
 public:
  FileBytes(int fd, std::int64_t limit) : fd_(fd), limit_(limit) {}
  // How many bytes have been read from the file so far.
  std::int64_t read() const { return offset_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::int64_t left = limit_ - offset_;
    if (left <= 0) return traits_type::eof();
    const std::size_t want = left < static_cast<std::int64_t>(buf_.size()) ? static_cast<std::size_t>(left) : buf_.size();
    for (;;) {
      const ssize_t n = ::pread(fd_, buf_.data(), want, static_cast<off_t>(offset_));
      if (n > 0) {
        offset_ += n;
        setg(buf_.data(), buf_.data(), buf_.data() + n);
        return traits_type::to_int_type(buf_[0]);
      }
      if (n == 0) return traits_type::eof();
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
    }
  }

 private:
  int fd_;
  std::int64_t limit_;
  std::int64_t offset_ = 0;
  std::array<char, 65536> buf_{};
};

// Says something once, from a thread of its own, if it is still alive after `after`.
class LateWord {
 public:
  LateWord(std::chrono::milliseconds after, const std::function<void()>& say) {
    if (!say) return;
    try {
      thread_ = std::thread([this, after, say] {
        std::unique_lock lock(mutex_);
        if (!done_changed_.wait_for(lock, after, [this] { return done_; })) say();
      });
    } catch (const std::system_error&) {
      // No thread to be had: the check goes on without the word.
    }
  }
  ~LateWord() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  LateWord(const LateWord&) = delete;
  LateWord& operator=(const LateWord&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

struct ReplayFile::Steps::State {
  State(int fd, std::int64_t bytes, const std::string& name) : buf(fd, bytes), in(&buf), reader(in, name), source(name) {}
  FileBytes buf;
  std::istream in;
  scenario::Reader reader;
  std::string source;
  Timeline time;
};

ReplayFile::Steps::Steps(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReplayFile::Steps::~Steps() = default;
ReplayFile::Steps::Steps(Steps&&) noexcept = default;
ReplayFile::Steps& ReplayFile::Steps::operator=(Steps&&) noexcept = default;

std::variant<std::monostate, ReplayStep, std::string> ReplayFile::Steps::next() {
  for (;;) {
    auto next = state_->reader.next();
    if (std::holds_alternative<std::monostate>(next)) return std::monostate{};
    if (const auto* f = std::get_if<scenario::Fault>(&next)) {
      if (f->line == 0) return f->describe();  // the file could not be read
      return state_->source + " has changed since it was checked: " + f->describe();
    }
    if (auto step = state_->time.take(std::get<scenario::Command>(next))) return std::move(*step);
  }
}

ReplayFile::ReplayFile(int fd, std::string source, std::int64_t bytes, std::int64_t end)
    : fd_(fd), source_(std::move(source)), bytes_(bytes), end_(end) {}

ReplayFile::ReplayFile(ReplayFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), source_(std::move(other.source_)), bytes_(other.bytes_), end_(other.end_) {}

ReplayFile& ReplayFile::operator=(ReplayFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    source_ = std::move(other.source_);
    bytes_ = other.bytes_;
    end_ = other.end_;
  }
  return *this;
}

ReplayFile::~ReplayFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReplayFile::Steps ReplayFile::steps() const { return Steps(std::make_unique<Steps::State>(fd_, bytes_, source_)); }

std::variant<std::pair<ReplayFile, CheckedRun>, std::string> ReplayFile::openChecked(
    const std::string& path, RunCheck keep, const std::function<void()>& stillReading,
    std::chrono::milliseconds quiet) {
  const std::string source = scenario::shownName(path);
  std::string why;
  const int fd = openFileForReading(path.c_str(), why, StandardInput::NotOffered);
  if (fd < 0) return "cannot open " + source + ": " + why;
  // Owned from here on: closed with the file, or on a refusal.
  ReplayFile file(fd, source, 0, 0);
  const LateWord word(quiet, stillReading);
  FileBytes buf(fd, std::numeric_limits<std::int64_t>::max());
  std::istream in(&buf);
  auto run = checkRun(in, source, keep);
  if (auto* fault = std::get_if<scenario::Fault>(&run)) return fault->describe();
  CheckedRun& checked = std::get<CheckedRun>(run);
  file.end_ = checked.timeline.end;
  file.bytes_ = buf.read();
  return std::pair{std::move(file), std::move(checked)};
}

std::variant<ReplayFile, std::string> ReplayFile::open(const std::string& path,
                                                       const std::function<void()>& stillReading,
                                                       std::chrono::milliseconds quiet) {
  auto opened = openChecked(path, {}, stillReading, quiet);
  if (auto* why = std::get_if<std::string>(&opened)) return std::move(*why);
  return std::move(std::get<0>(opened).first);
}

std::variant<CheckedRun, std::string> checkRunFile(const std::string& path, RunCheck keep,
                                                   const std::function<void()>& stillReading) {
  auto opened = ReplayFile::openChecked(path, keep, stillReading, ReplayFile::kQuietCheck);
  if (auto* why = std::get_if<std::string>(&opened)) return std::move(*why);
  return std::move(std::get<0>(opened).second);
}

}  // namespace sorori
