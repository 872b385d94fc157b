#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/runs/replay_file.h"
#include "runtime/host_core.h"
#include "runtime/runtime.h"

namespace sorori {

// A scenario file played into the game window in place of the player: each input runs at
// its program time exactly, after every tick due by then, with real time between, read
// from the file as it comes; the host draws the scenario's cursor as a watched run's pointer. The window's
// own mouse and size reports are ignored meanwhile (its close command still closes).
// Once the scenario is over (its last input, and any wait after it), the clock runs on
// and the player's own mouse takes over: the drawn pointer goes, and the game's cursor is
// where the player's pointer is.
class WindowReplay {
 public:
  // Lines for the player (the file changed on disk while it played; the replay then ends
  // there) go to `report`.
  using Report = std::function<void(const std::string& line)>;
  // Plays `file` from now on; `runtime` is the one `host` drives, `pointer` follows the
  // scenario's cursor.
  WindowReplay(rt::HostCore& host, rt::Runtime& runtime, ReplayFile file, Report report);
  // Gone before its end, it lets go of the host's clock (the window's own mouse stays
  // ignored: nothing plays, nothing is taken).
  ~WindowReplay();
  WindowReplay(const WindowReplay&) = delete;
  WindowReplay& operator=(const WindowReplay&) = delete;

 private:
  // Reads the next input and holds time at it (or at the end).
  void holdForNext();
  // Time stands at the next input's time: it runs.
  void deliver();
  // The scenario is over: the player takes over.
  void handOver();

  rt::HostCore& host_;
  rt::Runtime& runtime_;
  ReplayFile file_;
  ReplayFile::Steps steps_;
  std::optional<ReplayStep> next_;
  Report report_;
  bool over_ = false;  // handed over
};

}  // namespace sorori
