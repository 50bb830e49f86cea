// The list in PostgreSQL, for a site whose several list servers share one database: each server
// holds no state of its own, and the database decides the order.
#pragma once

#include <memory>
#include <string>

#include "list_server/list_store.hpp"

namespace list_server {

// Connects with `conninfo` (a libpq connection string or URI) and brings the schema up to date.
// Throws StoreUnavailable when it cannot. A connection lost later is made again at the next use.
std::unique_ptr<ListStore> open_postgres_store(const std::string& conninfo);

}  // namespace list_server
