#include "list_server/schema.hpp"

#include <array>

namespace list_server {

namespace {

// The entry's name and line are the game's CP437 bytes; the digest (SHA-256 of the record's text)
// keeps one record once.
constexpr std::array sqlite_steps{
    SchemaStep{1,
               "CREATE TABLE entries ("
               " position INTEGER PRIMARY KEY,"
               " digest TEXT NOT NULL UNIQUE,"
               " name BLOB NOT NULL,"
               " weight INTEGER NOT NULL,"
               " line BLOB NOT NULL,"
               " record TEXT NOT NULL,"
               " posted_at TEXT NOT NULL)"},
};

constexpr std::array postgres_steps{
    SchemaStep{1,
               "CREATE TABLE entries ("
               " position bigint PRIMARY KEY,"
               " digest text NOT NULL UNIQUE,"
               " name bytea NOT NULL,"
               " weight integer NOT NULL,"
               " line bytea NOT NULL,"
               " record text NOT NULL,"
               " posted_at timestamptz NOT NULL)"},
};

}  // namespace

std::span<const SchemaStep> sqlite_schema() { return sqlite_steps; }
std::span<const SchemaStep> postgres_schema() { return postgres_steps; }

}  // namespace list_server
