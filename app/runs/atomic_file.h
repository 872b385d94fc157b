#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorori {

// A run file written safely, the one way every run file of the game and its tools is
// written (what it holds, `what`, names it in its faults: "the recording", "the best
// run"); the words below say recording for any of them:
//
// - A recording to a new FILE is written to a temporary file beside it (FILE.part-XXXXXX,
//   made exclusively, so nothing else can be written through that name) and takes the name
//   FILE only when it is finished. A crash or a kill leaves everything written so far in
//   the temporary file.
// - An existing FILE is never replaced unless `force` is given; then the finished
//   recording replaces it in one rename (a symbolic link to a file: the file it names),
//   keeping its permissions, and its owner and group as far as the user may give them.
//   A FILE that appears while the game is played is not replaced either.
// - With `force`, a FILE that is no regular file (a terminal, a pipe, a device) is written
//   straight to: there is nothing to replace. Nothing there is waited on: a FIFO that no
//   program reads is refused at once, and a write that finds a pipe full (its reader has
//   stopped reading) fails.
// - Every event is handed to the system as it comes (one write), so a crash of the game
//   loses nothing already appended.
// - After a failed write the file keeps every whole event written before it and is still
//   finished under its name.
class AtomicFile {
 public:
  // What a recording is called in its faults.
  static constexpr std::string_view kRecording = "the recording";

  // Why a recording may not go to `path` at all (a folder; an existing file without
  // `force`; a folder to put it in that does not exist), or nothing. Creates nothing.
  static std::optional<std::string> refusal(const std::string& path, bool force, std::string_view what = kRecording);

  // What a failed write leaves: a recording keeps every whole event written before it,
  // under its name; a file that is only of use whole (the best run, a plan) is dropped,
  // and the file it was to replace stays as it was.
  enum class Partial { Kept, Dropped };

  // Starts a recording to `path`; on failure `error` says why and nothing is returned.
  static std::optional<AtomicFile> open(const std::string& path, bool force, std::string& error,
                                        std::string_view what = kRecording, Partial partial = Partial::Kept);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Finishes the recording if that was not done.
  ~AtomicFile();

  // Appends `text` (one whole event) to the recording. False when the system refuses it:
  // error() says why; what was appended before stays, and nothing more is written.
  bool append(std::string_view text);

  // Makes the recording final under its name (synced, renamed into place, and its folder
  // synced), also after a failed append (then with every whole event before it). False when the
  // recording is not in place, or not all of it reached the disk: error() says why and
  // where the recording was left.
  bool finish();

  const std::string& error() const { return error_; }
  // The recording is finished under its name.
  bool placed() const { return placed_; }
  // Where the events go until finish().
  const std::string& writingTo() const { return writingTo_; }

 private:
  AtomicFile(std::string path, std::string writingTo, int fd, bool force, bool direct, std::string_view what,
             Partial partial);
  // Where a fault says the file was being written: " to FILE" (" beside TARGET" for a file
  // that is dropped).
  std::string at() const;
  void fail(std::string what, int err);

  std::string path_;       // as given
  std::string target_;     // what the finished recording is named: path_, or the file it links to
  std::string writingTo_;  // the temporary file, or path_ itself when written straight to
  std::string what_;       // what it holds, for its faults
  int fd_ = -1;
  bool force_ = false;
  bool direct_ = false;    // written straight to path_
  Partial partial_ = Partial::Kept;
  bool failed_ = false;
  bool placed_ = false;    // finished under its name
  long long good_ = 0;     // bytes of whole events written
  std::string error_;
};

}  // namespace sorori
