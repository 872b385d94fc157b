/*
 * Keeps players, runs, bests and refusals in SQL tables by turning each storage call into a few
 * statements on one shared connection. A call takes the mutex, a writing one also opens a
 * Transaction, and the text rows of a run come back through rowToRun. The bests table is derived
 * from runs: addRun offers a new run to it and markVerified rebuilds one player's entry, each in
 * the transaction that changes runs, so board and rankOf can rely on the two agreeing.
 */
#include "board/sql_storage.h"

#include <mutex>

namespace sorori::board {

namespace {

// Every column of a run but its file, in the order rowToRun reads them.
constexpr const char* kRunColumns =
    "r.id, r.name, r.clear_seconds, r.length_ms, r.splits, r.fair, r.unfair_tick, r.tool, r.build, r.date, r.stale";

// The splits share one text column: {1200, 3400} is stored as "1200,3400" and an empty list as "",
// which splitsOf reads back as an empty list.
std::string joinSplits(const std::vector<std::int64_t>& splits) {
  std::string s;
  for (std::int64_t v : splits) s += (s.empty() ? "" : ",") + std::to_string(v);
  return s;
}

std::vector<std::int64_t> splitsOf(const std::string& s) {
  std::vector<std::int64_t> v;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find(',', i);
    // The last number has no comma after it. In "5,12" the second pass starts at i = 2, takes j =
    // 4, and leaves i = 5, past the end, which stops the loop.
    if (j == std::string::npos) j = s.size();
    v.push_back(std::stoll(s.substr(i, j - i)));
    i = j + 1;
  }
  return v;
}

// NULL counts as 0, but text that does not start with a number makes std::stoll throw.
std::int64_t num(const std::optional<std::string>& s) { return s ? std::stoll(*s) : 0; }

// Reads by position, so a change to kRunColumns must be matched here. Those columns fill 0 to 10;
// index 11 exists only when the query also selects r.file, and otherwise the file stays empty.
RunRecord rowToRun(const SqlRow& row) {
  RunRecord r;
  r.id = row.at(0).value_or("");
  r.name = row.at(1).value_or("");
  r.clearSeconds = static_cast<std::int32_t>(num(row.at(2)));
  r.lengthMs = num(row.at(3));
  r.splits = splitsOf(row.at(4).value_or(""));
  r.fair = num(row.at(5)) != 0;
  r.unfairTick = num(row.at(6));
  r.toolAssisted = num(row.at(7)) != 0;
  r.build = row.at(8).value_or("");
  r.date = row.at(9).value_or("");
  r.stale = num(row.at(10)) != 0;
  if (row.size() > 11) r.file = row.at(11).value_or("");
  return r;
}

class SqlStorage final : public Storage {
 public:
  // The schema runs on each start, outside a Transaction, so its statements must tolerate tables
  // that already exist.
  explicit SqlStorage(std::unique_ptr<SqlConnection> c) : db_(std::move(c)) {
    std::lock_guard lock(mutex_);
    for (const std::string& s : db_->schema()) db_->query(s);
  }

  bool claimName(const std::string& name, const std::string& keyHash) override {
    std::lock_guard lock(mutex_);
    Transaction t(*db_);
    // A name already taken keeps its first hash, since the insert then does nothing. The select
    // that follows therefore sees the holder's hash, whether it was stored just now or earlier.
    db_->query("INSERT INTO players (name, key_hash) VALUES (?, ?) ON CONFLICT (name) DO NOTHING", {name, keyHash});
    auto rows = db_->query("SELECT key_hash FROM players WHERE name = ?", {name});
    t.commit();
    return !rows.empty() && rows[0].at(0) == keyHash;
  }

  Added addRun(const RunRecord& run) override {
    // The lock is declared before the transaction, so it is released last: a rollback during an
    // exception still has the connection to itself.
    std::lock_guard lock(mutex_);
    Transaction t(*db_);
    auto inserted = db_->query(
        "INSERT INTO runs (id, file, name, clear_seconds, length_ms, splits, fair, unfair_tick, tool, build, date, "
        "stale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING RETURNING id",
        {run.id, Blob{run.file}, run.name, std::int64_t{run.clearSeconds}, run.lengthMs, joinSplits(run.splits),
         std::int64_t{run.fair}, run.unfairTick, std::int64_t{run.toolAssisted}, run.build, run.date,
         std::int64_t{run.stale}});
    Added a;
    // RETURNING gives a row only when the insert happened; a duplicate id gives none.
    a.added = !inserted.empty();
    if (a.added && run.fair && !run.stale) offerBest(run.name, run.toolAssisted, run.id, run.clearSeconds, run.lengthMs, run.date);
    // Read back instead of returning `run`, because for a duplicate id the stored name, date and
    // verdict may differ from those passed in.
    auto rows = db_->query(std::string("SELECT ") + kRunColumns + ", r.file FROM runs r WHERE r.id = ?", {run.id});
    t.commit();
    a.run = rowToRun(rows.at(0));
    return a;
  }

  std::optional<RunRecord> run(const std::string& id) override {
    std::lock_guard lock(mutex_);
    auto rows = db_->query(std::string("SELECT ") + kRunColumns + ", r.file FROM runs r WHERE r.id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return rowToRun(rows[0]);
  }

  std::vector<RunRecord> board(bool tool, std::int64_t offset, std::int64_t limit) override {
    std::lock_guard lock(mutex_);
    auto rows = db_->query(std::string("SELECT ") + kRunColumns +
                               " FROM bests b JOIN runs r ON r.id = b.id WHERE b.tool = ? "
                               "ORDER BY b.clear_seconds, b.length_ms, b.date, b.id LIMIT ? OFFSET ?",
                           {std::int64_t{tool}, limit, offset});
    return runs(rows);
  }

  std::optional<std::int64_t> rankOf(const RunRecord& run) override {
    std::lock_guard lock(mutex_);
    auto best = db_->query("SELECT id FROM bests WHERE name = ? AND tool = ?",
                           {run.name, std::int64_t{run.toolAssisted}});
    // Unfair and stale runs never enter bests through addRun or markVerified, so comparing the id
    // also rules them out.
    if (best.empty() || best[0].at(0) != run.id) return std::nullopt;
    // The row comparison goes column by column, in the order board sorts by. With three entries
    // ahead the count is 3 and the rank 4; the id breaks the last ties, so no two runs share a
    // rank.
    auto rows = db_->query(
        "SELECT COUNT(*) FROM bests WHERE tool = ? AND (clear_seconds, length_ms, date, id) < (?, ?, ?, ?)",
        {std::int64_t{run.toolAssisted}, std::int64_t{run.clearSeconds}, run.lengthMs, run.date, run.id});
    return num(rows.at(0).at(0)) + 1;
  }

  std::vector<RunRecord> history(const std::string& name, std::int64_t offset, std::int64_t limit) override {
    std::lock_guard lock(mutex_);
    return runs(db_->query(std::string("SELECT ") + kRunColumns +
                               " FROM runs r WHERE r.name = ? ORDER BY r.date DESC, r.id LIMIT ? OFFSET ?",
                           {name, limit, offset}));
  }

  void addRejected(const RejectedRecord& r) override {
    std::lock_guard lock(mutex_);
    Transaction t(*db_);
    db_->query("INSERT INTO rejected (id, name, reason, date) VALUES (?, ?, ?, ?)", {r.id, r.name, r.reason, r.date});
    t.commit();
  }

  std::vector<RejectedRecord> rejected(std::int64_t offset, std::int64_t limit) override {
    std::lock_guard lock(mutex_);
    std::vector<RejectedRecord> out;
    for (const SqlRow& row : db_->query(
             "SELECT id, name, reason, date FROM rejected ORDER BY date DESC, id LIMIT ? OFFSET ?", {limit, offset}))
      out.push_back({row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""), row.at(3).value_or("")});
    return out;
  }

  std::vector<std::string> runIds() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const SqlRow& row : db_->query("SELECT id FROM runs ORDER BY date, id")) ids.push_back(row.at(0).value_or(""));
    return ids;
  }

  // The entry is deleted and chosen anew because offerBest can only improve it. If a 61 s best
  // turns stale and the player also has a fair 64 s run, that one takes its place; with no
  // standing run left the player drops off that board. An unknown id changes nothing.
  void markVerified(const std::string& id, const std::string& build, bool stale) override {
    std::lock_guard lock(mutex_);
    Transaction t(*db_);
    auto rows = db_->query("UPDATE runs SET build = ?, stale = ? WHERE id = ? RETURNING name, tool",
                           {build, std::int64_t{stale}, id});
    if (!rows.empty()) {
      const std::string name = rows[0].at(0).value_or("");
      const std::int64_t tool = num(rows[0].at(1));
      // The player's best again, from the runs that still stand.
      db_->query("DELETE FROM bests WHERE name = ? AND tool = ?", {name, tool});
      db_->query(
          "INSERT INTO bests (name, tool, id, clear_seconds, length_ms, date) SELECT name, tool, id, clear_seconds, "
          "length_ms, date FROM runs WHERE name = ? AND tool = ? AND fair = 1 AND stale = 0 "
          "ORDER BY clear_seconds, length_ms, date, id LIMIT 1 ON CONFLICT (name, tool) DO NOTHING",
          {name, tool});
    }
    t.commit();
  }

 private:
  // Rolls back unless committed.
  class Transaction {
   public:
    explicit Transaction(SqlConnection& db) : db_(db) { db_.query(db_.beginWrite()); }
    ~Transaction() {
      if (!done_) {
        // A destructor that lets an exception out ends the program, and this one may already be
        // running because of a failed query.
        try {
          db_.query("ROLLBACK");
        } catch (...) {
        }
      }
    }
    void commit() {
      db_.query("COMMIT");
      // Set only after COMMIT returns, so a commit that throws is still followed by a rollback.
      done_ = true;
    }

   private:
    SqlConnection& db_;
    bool done_ = false;
  };

  // Needs the caller's lock and transaction. `excluded` is the offered row, which replaces the
  // stored one only if it sorts earlier: 61 s with 61050 ms beats 61 s with 61200 ms, while a
  // slower run leaves the entry untouched.
  void offerBest(const std::string& name, bool tool, const std::string& id, std::int32_t clear, std::int64_t length,
                 const std::string& date) {
    db_->query(
        "INSERT INTO bests (name, tool, id, clear_seconds, length_ms, date) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (name, tool) DO UPDATE SET id = excluded.id, clear_seconds = excluded.clear_seconds, "
        "length_ms = excluded.length_ms, date = excluded.date "
        "WHERE (excluded.clear_seconds, excluded.length_ms, excluded.date, excluded.id) < "
        "(bests.clear_seconds, bests.length_ms, bests.date, bests.id)",
        {name, std::int64_t{tool}, id, std::int64_t{clear}, length, date});
  }

  static std::vector<RunRecord> runs(const std::vector<SqlRow>& rows) {
    std::vector<RunRecord> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) out.push_back(rowToRun(row));
    return out;
  }

  // Guards db_ for a whole call, so statements of two threads never mix in one transaction. It is
  // not recursive: a public method must not call another while holding it.
  std::mutex mutex_;
  std::unique_ptr<SqlConnection> db_;
};

}  // namespace

// Takes over the connection and creates the tables before returning, so a database that refuses
// them throws here.
std::unique_ptr<Storage> sqlStorage(std::unique_ptr<SqlConnection> connection) {
  return std::make_unique<SqlStorage>(std::move(connection));
}

}  // namespace sorori::board
