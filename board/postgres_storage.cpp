// The board for several servers: PostgreSQL through libpq. One connection per storage; a
// lost connection is made again on the next call, and until then every call fails as
// unavailable, with nothing half-written (each call is one transaction).
#include <libpq-fe.h>

#include <memory>

#include "board/sql_schema.h"
#include "board/sql_storage.h"

namespace sorori::board {

namespace {

constexpr Oid kByteaOid = 17;

struct PgResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// `sql` with each `?` numbered as PostgreSQL writes its parameters ($1, $2, ...).
std::string numbered(const std::string& sql) {
  std::string out;
  int n = 0;
  bool quoted = false;
  for (char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) out += "$" + std::to_string(++n);
    else out += c;
  }
  return out;
}

class PgConnection final : public SqlConnection {
 public:
  explicit PgConnection(std::string uri) : uri_(std::move(uri)) {
    connect();
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw std::runtime_error("cannot connect to PostgreSQL: " + why);
    }
  }
  ~PgConnection() override {
    if (conn_) PQfinish(conn_);
  }

  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
    const bool begins = sql.rfind("BEGIN", 0) == 0;
    const bool ends = sql == "COMMIT" || sql == "ROLLBACK";
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // Made again only outside a transaction: a statement in the middle of one that lost
      // its connection must fail, not run alone on a new one.
      if (sql == "ROLLBACK") {
        inTransaction_ = false;
        return {};
      }
      if (inTransaction_ && !begins) throw StorageUnavailable("PostgreSQL: the connection was lost");
      inTransaction_ = false;
      if (conn_) PQreset(conn_);
      else connect();
      if (PQstatus(conn_) != CONNECTION_OK) throw StorageUnavailable(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    std::vector<std::string> text;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    text.reserve(params.size());
    for (const SqlValue& p : params) {
      if (const auto* n = std::get_if<std::int64_t>(&p)) {
        text.push_back(std::to_string(*n));
        formats.push_back(0);
      } else if (const auto* s = std::get_if<std::string>(&p)) {
        text.push_back(*s);
        formats.push_back(0);
      } else {
        text.push_back(std::get<Blob>(p).bytes);
        formats.push_back(1);  // the bytes as they are
      }
    }
    for (const std::string& t : text) {
      values.push_back(t.data());
      lengths.push_back(static_cast<int>(t.size()));
    }
    if (begins) inTransaction_ = true;
    if (ends) inTransaction_ = false;
    PgResult res(PQexecParams(conn_, numbered(sql).c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), 0));
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      std::string why = res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn_);
      const char* state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
      const std::string code = state ? state : "";
      // Connection lost, server shutting down, out of disk or resources.
      if (PQstatus(conn_) != CONNECTION_OK || code.rfind("08", 0) == 0 || code.rfind("57", 0) == 0 ||
          code.rfind("53", 0) == 0 || code == "40001" || code == "40P01")
        throw StorageUnavailable("PostgreSQL: " + why);
      throw std::runtime_error("PostgreSQL: " + why);
    }
    std::vector<SqlRow> rows;
    const int nrows = PQntuples(res.get()), ncols = PQnfields(res.get());
    rows.reserve(static_cast<std::size_t>(nrows));
    for (int r = 0; r < nrows; ++r) {
      SqlRow row;
      for (int c = 0; c < ncols; ++c) {
        if (PQgetisnull(res.get(), r, c)) {
          row.emplace_back();
          continue;
        }
        const char* v = PQgetvalue(res.get(), r, c);
        if (PQftype(res.get(), c) == kByteaOid) {
          std::size_t n = 0;
          unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
          if (!raw) throw std::runtime_error("PostgreSQL: cannot read a stored file");
          row.emplace_back(std::string(reinterpret_cast<const char*>(raw), n));
          PQfreemem(raw);
        } else {
          row.emplace_back(std::string(v, static_cast<std::size_t>(PQgetlength(res.get(), r, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::vector<std::string> schema() const override {
    // Several servers may start at once: one makes the tables while the others wait.
    std::vector<std::string> s = {"BEGIN", "SELECT pg_advisory_xact_lock(7262821)"};
    for (std::string& t : boardSchema("BYTEA")) s.push_back(std::move(t));
    s.push_back("COMMIT");
    return s;
  }
  std::string beginWrite() const override { return "BEGIN"; }

 private:
  void connect() {
    conn_ = PQconnectdb(uri_.c_str());
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
      PgResult r(PQexec(conn_, "SET client_min_messages = warning"));
    }
  }

  std::string uri_;
  PGconn* conn_ = nullptr;
  bool inTransaction_ = false;
};

}  // namespace

std::unique_ptr<Storage> openPostgres(const std::string& uri) {
  return sqlStorage(std::make_unique<PgConnection>(uri));
}

}  // namespace sorori::board
