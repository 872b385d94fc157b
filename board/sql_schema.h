#pragma once

#include <string>
#include <vector>

namespace sorori::board {

// The board's tables, `blob` naming the type of a run file's bytes in the database's dialect.
inline std::vector<std::string> boardSchema(const std::string& blob) {
  return {
      "CREATE TABLE IF NOT EXISTS players (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS runs (id TEXT PRIMARY KEY, file " + blob +
          " NOT NULL, name TEXT NOT NULL, clear_seconds INTEGER NOT NULL, length_ms BIGINT NOT NULL, "
          "splits TEXT NOT NULL, fair INTEGER NOT NULL, unfair_tick BIGINT NOT NULL, tool INTEGER NOT NULL, "
          "build TEXT NOT NULL, date TEXT NOT NULL, stale INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS runs_by_player ON runs (name, date)",
      "CREATE INDEX IF NOT EXISTS runs_by_date ON runs (date, id)",
      // Each player's best fair run that stands, one per board: what the board pages read.
      "CREATE TABLE IF NOT EXISTS bests (name TEXT NOT NULL, tool INTEGER NOT NULL, id TEXT NOT NULL, "
      "clear_seconds INTEGER NOT NULL, length_ms BIGINT NOT NULL, date TEXT NOT NULL, PRIMARY KEY (name, tool))",
      "CREATE INDEX IF NOT EXISTS bests_by_rank ON bests (tool, clear_seconds, length_ms, date, id)",
      "CREATE TABLE IF NOT EXISTS rejected (id TEXT NOT NULL, name TEXT NOT NULL, reason TEXT NOT NULL, "
      "date TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS rejected_by_date ON rejected (date, id)",
  };
}

}  // namespace sorori::board
