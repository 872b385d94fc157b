#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app/runs/run_reader.h"

namespace sorori {

// Opens the run file at `path` as ReplayFile::open does, checks it once on the driver
// keeping what `keep` asks for, and closes it: the run, or the driver's line for the fault.
std::variant<CheckedRun, std::string> checkRunFile(const std::string& path, RunCheck keep = {},
                                                   const std::function<void()>& stillReading = {});

// A scenario file to play into the window, read as a stream: it is checked line by line on
// the headless driver before anything plays, then read again from its start as it plays.
// Either pass holds one line of it at a time, so the memory it takes does not grow with
// the file. The file stays open from the check to the end of the play, and the play reads
// exactly the bytes that were checked.
class ReplayFile {
 public:
  // How long a check may take before the player is told it is still reading.
  static constexpr std::chrono::milliseconds kQuietCheck{1000};

  // Opens the scenario at `path` (never waiting on a FIFO or a device: see
  // openFileForReading) and tries every line of it on the headless driver, so that a file
  // the driver would refuse is refused before any window opens. The error is the driver's
  // own line for it (without the program's name). A check still running after `quiet`
  // calls `stillReading` once, from another thread, while it goes on.
  static std::variant<ReplayFile, std::string> open(const std::string& path,
                                                    const std::function<void()>& stillReading = {},
                                                    std::chrono::milliseconds quiet = kQuietCheck);

  ReplayFile(ReplayFile&& other) noexcept;
  ReplayFile& operator=(ReplayFile&& other) noexcept;
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;
  ~ReplayFile();

  // The inputs of the file, one at a time from its start, each at its program time.
  class Steps {
   public:
    ~Steps();
    Steps(Steps&&) noexcept;
    Steps& operator=(Steps&&) noexcept;
    // The next input; std::monostate once the file is over; or, should the file have
    // changed on disk since it was checked, what is now wrong with it (after which it is
    // over).
    std::variant<std::monostate, ReplayStep, std::string> next();

   private:
    friend class ReplayFile;
    struct State;
    explicit Steps(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };
  // A fresh pass over the inputs; one pass at a time reads the file.
  Steps steps() const;

  // The program time at the end of the scenario (its last wait or tick included).
  std::int64_t end() const { return end_; }
  // The file as messages name it.
  const std::string& source() const { return source_; }

 private:
  friend std::variant<CheckedRun, std::string> checkRunFile(const std::string& path, RunCheck keep,
                                                            const std::function<void()>& stillReading);
  ReplayFile(int fd, std::string source, std::int64_t bytes, std::int64_t end);
  // Opens and checks `path` as open() does, keeping what `keep` asks for.
  static std::variant<std::pair<ReplayFile, CheckedRun>, std::string> openChecked(
      const std::string& path, RunCheck keep, const std::function<void()>& stillReading,
      std::chrono::milliseconds quiet);

  int fd_ = -1;
  std::string source_;
  std::int64_t bytes_ = 0;  // what the check read, from the start
  std::int64_t end_ = 0;
};

}  // namespace sorori
