#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/runs/atomic_file.h"
#include "app/runs/run_format.h"
#include "runtime/runtime.h"

namespace sorori {

// Records a game as it is played: watches the runtime and writes every input it takes, at
// the logical time it ran, as a sorori-script scenario (see ScenarioLines), one write per
// input. Replayed by the driver, the recording gives the same game: the same screens at
// the same times, the same clear time or game over.
//
// A failure to write is reported once, as one line, through `report`; the recording then
// stops, keeping every whole input written before it, and the game goes on.
class Recorder : public rt::Observer {
 public:
  struct Options {
    std::string path;
    bool force = false;       // an existing file may be replaced
    std::string version;      // of the program, for the header
    std::string date;         // when the recording starts, for the header
  };
  using Report = std::function<void(const std::string& line)>;

  // Starts recording `runtime` from its present time (and starts watching it). `report`
  // gets the one line about a failure, if there is one.
  Recorder(rt::Runtime& runtime, Options options, Report report);
  // The same into `file`, opened already from `options.path` and `options.force`.
  Recorder(rt::Runtime& runtime, AtomicFile file, Options options, Report report);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Ends the recording: the file takes its name. Also done by the destructor.
  void finish();
  // False once a write has failed (or the recording could not start).
  bool ok() const { return !failed_; }
  // The recording is finished under its name (options.path), whole or not.
  bool placed() const { return file_ && file_->placed(); }
  const std::string& path() const { return options_.path; }

  void input(const rt::Input& input) override;

  // The present time as the header writes it: UTC, ISO 8601.
  static std::string utcNow();

 private:
  void start();
  void failed(const std::string& why);

  rt::Runtime& runtime_;
  Options options_;
  Report report_;
  ScenarioLines lines_;
  std::string openError_;
  std::optional<AtomicFile> file_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace sorori
