#include "app/runs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "script/text.h"

namespace sorori {

namespace {

std::string quoted(std::string_view s) { return scenario::shownName(s); }

std::string reason(int err) { return std::strerror(err); }

std::string folderOf(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// The folder of `file` on disk too, so that the name it took survives a crash.
void syncFolderOf(const std::string& file) {
  const int fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a finished recording to `path` replaces: `path` itself, or the file a symbolic
// link there names.
std::string replacedFile(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

}  // namespace

std::optional<std::string> AtomicFile::refusal(const std::string& path, bool force, std::string_view what) {
  // "cannot record to ...", "cannot write the best run to ...".
  const std::string cannot = what == kRecording ? "cannot record to " : "cannot write " + std::string(what) + " to ";
  struct stat st {};
  if (path.empty()) return std::string(what) + " needs a file name";
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return cannot + quoted(path) + ": it is a folder";
  if (!force && ::lstat(path.c_str(), &st) == 0) {
    return quoted(path) + " already exists; --force replaces it";
  }
  // The folder the file goes into (for a link, the folder of the file it names).
  const std::string target = ::stat(path.c_str(), &st) == 0 ? replacedFile(path) : path;
  const std::string folder = folderOf(target);
  if (::stat(folder.c_str(), &st) != 0) {
    return cannot + quoted(path) + ": the folder " + quoted(folder) + ": " + reason(errno);
  }
  if (!S_ISDIR(st.st_mode)) return cannot + quoted(path) + ": " + quoted(folder) + " is no folder";
  return std::nullopt;
}

std::optional<AtomicFile> AtomicFile::open(const std::string& path, bool force, std::string& error,
                                           std::string_view what, Partial partial) {
  if (auto why = refusal(path, force, what)) {
    error = *why;
    return std::nullopt;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A terminal, a pipe or a device: written straight to, nothing to rename. Neither the
    // open nor a write waits on another program: a FIFO that no program reads is refused
    // at once (ENXIO), and a write that finds the pipe full (its reader has stopped
    // reading some 64 kB behind) fails instead of stopping the game.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      error = S_ISFIFO(st.st_mode) && errno == ENXIO
                  ? "cannot write " + std::string(what) + " to " + quoted(path) + ": no program reads that FIFO"
                  : "cannot write " + std::string(what) + " to " + quoted(path) + ": " + reason(errno);
      return std::nullopt;
    }
    return AtomicFile(path, path, fd, force, true, what, partial);
  }
  const std::string target = exists ? replacedFile(path) : path;
  std::vector<char> name(target.begin(), target.end());
  const std::string suffix = ".part-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + std::string(what) + " beside " + quoted(target) + ": " + reason(errno);
    return std::nullopt;
  }
  if (exists) {
    // The recording that replaces a file keeps its permissions, and its owner and group
    // where the system lets this user give them: another user's file keeps at least its
    // group when this user is in it, else the recording is this user's.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno == EPERM) {
      [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    ::fchmod(fd, st.st_mode & 0777);
  } else {
    // A new recording gets the permissions of any new file, not the private ones of a
    // temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  AtomicFile file(path, name.data(), fd, force, false, what, partial);
  file.target_ = target;
  return file;
}

AtomicFile::AtomicFile(std::string path, std::string writingTo, int fd, bool force, bool direct, std::string_view what,
                       Partial partial)
    : path_(std::move(path)),
      target_(path_),
      writingTo_(std::move(writingTo)),
      what_(what),
      fd_(fd),
      force_(force),
      direct_(direct),
      partial_(partial) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      writingTo_(std::move(other.writingTo_)),
      what_(std::move(other.what_)),
      fd_(std::exchange(other.fd_, -1)),
      force_(other.force_),
      direct_(other.direct_),
      partial_(other.partial_),
      failed_(other.failed_),
      placed_(other.placed_),
      good_(other.good_),
      error_(std::move(other.error_)) {}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) finish();
}

std::string AtomicFile::at() const {
  // What is dropped on a failure is nowhere: the fault names the file it was for.
  if (partial_ == Partial::Dropped && !direct_) return " beside " + quoted(target_);
  return " to " + quoted(writingTo_);
}

void AtomicFile::fail(std::string what, int err) {
  failed_ = true;
  error_ = std::move(what) + ": " + reason(err);
}

bool AtomicFile::append(std::string_view text) {
  if (fd_ < 0 || failed_) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      if (err == EAGAIN || err == EWOULDBLOCK) {
        failed_ = true;
        error_ = "cannot write " + what_ + at() + ": the program reading it does not keep up";
      } else {
        fail("cannot write " + what_ + at(), err);
      }
      // Half an event is no event: the file ends with the last whole one.
      if (!direct_ && done > 0) {
        if (::ftruncate(fd_, static_cast<off_t>(good_)) == 0) ::lseek(fd_, static_cast<off_t>(good_), SEEK_SET);
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  good_ += static_cast<long long>(text.size());
  return true;
}

bool AtomicFile::finish() {
  if (fd_ < 0) return placed_;
  const int fd = std::exchange(fd_, -1);
  if (direct_) {
    const bool closed = ::close(fd) == 0;
    if (!closed && !failed_) fail("cannot write " + what_ + " to " + quoted(path_), errno);
    placed_ = closed && !failed_;
    return placed_;
  }
  bool ok = true;
  if (::fsync(fd) != 0 && !failed_) {
    fail("cannot write " + what_ + at(), errno);
    ok = false;
  }
  ::close(fd);
  if (partial_ == Partial::Dropped && failed_) {
    // A file that is only of use whole: the one it was to replace stays as it was.
    ::unlink(writingTo_.c_str());
    return false;
  }
  // Whatever went wrong above, what was written is put in place.
  const auto keptAt = [&] { return "; what was written is in " + quoted(writingTo_); };
  if (force_) {
    if (::rename(writingTo_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      failed_ = true;
      error_ = "cannot put " + what_ + " in place as " + quoted(target_) + ": " + reason(err) + keptAt();
      return false;
    }
    placed_ = true;
    syncFolderOf(target_);
    return ok;
  }
  // Without --force a file that has appeared since the start is left alone: a hard link
  // takes the name only if it is free.
  if (::link(writingTo_.c_str(), target_.c_str()) == 0) {
    ::unlink(writingTo_.c_str());
    placed_ = true;
    syncFolderOf(target_);
    return ok;
  }
  int err = errno;
  if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
    // A file system without hard links: take the name if it is still free.
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0 && errno == ENOENT) {
      if (::rename(writingTo_.c_str(), target_.c_str()) == 0) {
        placed_ = true;
        syncFolderOf(target_);
        return ok;
      }
      err = errno;
    } else {
      err = EEXIST;
    }
  }
  failed_ = true;
  if (err == EEXIST) {
    error_ = quoted(target_) + " appeared while the game was played and is left as it was" + keptAt();
  } else {
    error_ = "cannot put " + what_ + " in place as " + quoted(target_) + ": " + reason(err) + keptAt();
  }
  return false;
}

}  // namespace sorori
