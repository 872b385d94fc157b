#pragma once

// The board's tables over any SQL database: one connection at a time, one transaction per
// call. The same statements run on SQLite and PostgreSQL; each backend supplies the
// connection.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board/storage.h"

namespace sorori::board {

struct Blob {
  std::string bytes;
};
using SqlValue = std::variant<std::int64_t, std::string, Blob>;
using SqlRow = std::vector<std::optional<std::string>>;

// One open connection. Statements use `?` for their parameters.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
  // The table definitions of this database's own dialect.
  virtual std::vector<std::string> schema() const = 0;
  // What starts a transaction that will write.
  virtual std::string beginWrite() const = 0;
};

std::unique_ptr<Storage> sqlStorage(std::unique_ptr<SqlConnection> connection);

}  // namespace sorori::board
