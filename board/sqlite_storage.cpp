// The embedded board: SQLite in one file, with a write-ahead log so that readers never wait
// for the one writer, and every commit on disk before it returns.
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "board/sql_storage.h"
#include "board/sql_schema.h"

namespace sorori::board {

namespace {

// Owns one handle and its prepared statements. The handle is opened without SQLite's own mutex, so
// callers must take turns, as SqlStorage does with its lock.
class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and has to be closed
      // here, since the destructor does not run when a constructor throws.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + why);
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    query("PRAGMA journal_mode = WAL", {});
    query("PRAGMA synchronous = FULL", {});
  }
  ~SqliteConnection() override {
    // Statements go first: sqlite3_close refuses to close a handle that still has some.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = prepared(sql);
    // A cached statement may have been left midway by a query that threw, and bindings survive a
    // reset, so both are cleared before use.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Parameters count from 1, hence the increment before each bind. SQLITE_TRANSIENT has SQLite
    // copy the bytes.
    int i = 0;
    for (const SqlValue& p : params) {
      ++i;
      if (const auto* n = std::get_if<std::int64_t>(&p)) sqlite3_bind_int64(stmt, i, *n);
      else if (const auto* s = std::get_if<std::string>(&p))
        sqlite3_bind_text64(stmt, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else {
        const Blob& b = std::get<Blob>(p);
        sqlite3_bind_blob64(stmt, i, b.bytes.data(), b.bytes.size(), SQLITE_TRANSIENT);
      }
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail(rc);
      SqlRow row;
      const int n = sqlite3_column_count(stmt);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        // Integers arrive here as their decimal text, which num parses back. An empty blob comes
        // as a null pointer, so it becomes an empty string, distinct from NULL above.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        const int size = sqlite3_column_bytes(stmt, c);
        row.emplace_back(std::string(data ? data : "", static_cast<std::size_t>(size)));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

  std::vector<std::string> schema() const override { return boardSchema("BLOB"); }
  // Takes the write lock at the start, so waiting for another writer happens before any statement
  // of the transaction has run.
  std::string beginWrite() const override { return "BEGIN IMMEDIATE"; }

 private:
  // Keyed by the SQL text and kept until the destructor, so values belong in parameters: text
  // built from them would add an entry per value.
  sqlite3_stmt* prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    statements_.emplace(sql, stmt);
    return stmt;
  }

  [[noreturn]] void fail(int rc) {
    const std::string why = sqlite3_errmsg(db_);
    // Extended codes carry the primary one in their low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR.
    const int primary = rc & 0xff;
    // A full disk, a busy or locked file, a failing disk: nothing was committed, and asking
    // again later may work.
    if (primary == SQLITE_FULL || primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
        primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)
      throw StorageUnavailable("sqlite: " + why);
    throw std::runtime_error("sqlite: " + why);
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

// Missing parent folders are made too, and an existing folder is left as it is; SQLite itself
// would create only the file.
std::unique_ptr<Storage> openSqlite(const std::string& folder) {
  std::filesystem::create_directories(folder);
  return sqlStorage(std::make_unique<SqliteConnection>((std::filesystem::path(folder) / "board.sqlite3").string()));
}

}  // namespace sorori::board
