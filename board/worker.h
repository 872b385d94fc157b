#pragma once

// A run is replayed in a worker process of its own: a run file is hostile input, and its
// replay runs under limits of CPU time, memory and wall time, with no network and no files.
// The board starts `sorori-board-replay` (beside it) for each run; the worker reads the run
// on its standard input and writes its verdict as one line of JSON.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "board/verify.h"

namespace sorori::board {

struct WorkerLimits {
  std::int64_t cpuSeconds = 10;
  std::int64_t memoryBytes = std::int64_t{1} << 30;  // address space
  std::int64_t wallMs = 20000;
  std::int64_t runBytes = std::int64_t{8} << 20;     // the largest run file taken
};

// Why a run's replay gave no verdict (a limit it passed, a worker that failed).
struct WorkerFailure {
  std::string reason;
};

// Replays `bytes` in a new worker process started from `executable`, with `emptyFolder`
// as its only file system view where that can be had.
std::variant<Verdict, WorkerFailure> replayInWorker(const std::string& executable, const std::string& emptyFolder,
                                                    std::string_view bytes, const WorkerLimits& limits);

// main() of `sorori-board-replay FOLDER CPU-S MEMORY-BYTES RUN-BYTES`: shuts itself in,
// reads the run from standard input and writes the verdict. Returns the exit status.
int workerMain(int argc, char** argv);

// A verdict as the worker writes it, and back.
std::string verdictJson(const Verdict& v);
Verdict verdictOfJson(std::string_view json);

}  // namespace sorori::board
