#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/storage.h"
#include "board/worker.h"

namespace sorori::board {

// What a board server takes and how long it waits; docs/board.md tells the players.
struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 0;   // 0: any free port
  std::string site;          // the game's page served at /, none when empty
  std::string executable;    // sorori-board itself, started as the replay worker
  std::string emptyFolder;   // the worker's view of the file system
  std::string build;         // the identity of the build that verifies
  WorkerLimits worker;
  int ioThreads = 2;
  int replayWorkers = 2;     // runs replayed at once
  int replayQueue = 16;      // runs waiting for a worker beyond those
  int storageThreads = 4;    // reads and writes of the storage at once
  std::int64_t bodyBytes = std::int64_t{1} << 20;  // a submission's largest body
  std::int64_t headerBytes = 8192;
  int headerTimeoutMs = 10000;   // a request's header, from its first byte's wait
  int requestTimeoutMs = 30000;  // a request's body, once its header is in
  int idleTimeoutMs = 60000;     // between two requests of one connection
  int maxConnections = 10000;
  // Requests per minute each address may make (with a burst of a tenth of it at once), and
  // submissions per minute per address and per key.
  int requestsPerMinute = 600;
  int submissionsPerMinute = 30;
  int submissionsPerKeyPerMinute = 10;
  int storageRetryAfterS = 5;  // when the storage cannot be reached
};

// The board's HTTP server on Boost.Beast: the API (docs/board.md) and the page beside it.
class Server {
 public:
  Server(Storage& storage, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens; the port it listens on.
  unsigned short listen();
  // Serves until stop() (from any thread or a signal's handler thread).
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Replays every stored run on this build and marks those that no longer give their time;
// one line per run changed goes to `report`. The number of runs marked.
std::int64_t reverifyAll(Storage& storage, const ServerOptions& options, std::ostream& report);

}  // namespace sorori::board
