#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorori::board {

// One run the board took: replayed, and stored under the SHA-256 of its file.
struct RunRecord {
  std::string id;    // the file's SHA-256, 64 lowercase hex digits
  std::string file;  // the run file's bytes
  std::string name;  // the player's
  std::int32_t clearSeconds = 0;
  std::int64_t lengthMs = 0;          // logical ms from the S mark to the clear
  std::vector<std::int64_t> splits;   // logical ms from the S mark at each checkpoint
  bool fair = true;                   // false: passes through a block, not ranked
  std::int64_t unfairTick = -1;
  bool toolAssisted = false;
  std::string build;  // the build that verified it
  std::string date;   // when it was taken: UTC, ISO 8601
  bool stale = false; // the current build no longer gives its time (see reverify)
};

// A run the board refused.
struct RejectedRecord {
  std::string id;  // of the file
  std::string name;
  std::string reason;
  std::string date;
};

// The storage cannot be reached or refused to commit: nothing was written, ask again later.
struct StorageUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the board keeps its players, runs and refusals. Every call is one transaction; a
// call that returns has committed. Safe to call from several threads.
class Storage {
 public:
  virtual ~Storage() = default;

  // The name belongs to the first key hash that claims it: true when it is `keyHash`'s
  // (now or before), false when another key holds it.
  virtual bool claimName(const std::string& name, const std::string& keyHash) = 0;
  // Stores `run` unless a run with its id is stored already; the stored one either way, and
  // whether it was new.
  struct Added {
    RunRecord run;
    bool added = false;
  };
  virtual Added addRun(const RunRecord& run) = 0;
  virtual std::optional<RunRecord> run(const std::string& id) = 0;
  // The ranked board: each player's best fair, current run once, fastest first (clear time,
  // then length, then the earlier date); `offset` entries skipped. Files are left out.
  virtual std::vector<RunRecord> board(bool toolAssisted, std::int64_t offset, std::int64_t limit) = 0;
  // The rank `run` has (or would have) on its board, counting from 1; none for a run that
  // is not ranked (unfair or stale) or not its player's best.
  virtual std::optional<std::int64_t> rankOf(const RunRecord& run) = 0;
  // A player's runs, newest first, files left out.
  virtual std::vector<RunRecord> history(const std::string& name, std::int64_t offset, std::int64_t limit) = 0;
  virtual void addRejected(const RejectedRecord& r) = 0;
  virtual std::vector<RejectedRecord> rejected(std::int64_t offset, std::int64_t limit) = 0;
  // Every stored run id, in the order they were taken.
  virtual std::vector<std::string> runIds() = 0;
  // After a replay on `build`: the run still gives its time (stale false) or no longer does.
  virtual void markVerified(const std::string& id, const std::string& build, bool stale) = 0;
};

// SQLite in `folder`/board.sqlite3 (made if missing): write-ahead log, one writer.
std::unique_ptr<Storage> openSqlite(const std::string& folder);
// PostgreSQL at a connection URI (postgresql://...); the tables are made if missing.
std::unique_ptr<Storage> openPostgres(const std::string& uri);

}  // namespace sorori::board
