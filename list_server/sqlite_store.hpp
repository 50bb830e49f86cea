// The list in one SQLite file (write-ahead log), for a site on one machine.
#pragma once

#include <filesystem>
#include <memory>

#include "list_server/list_store.hpp"

namespace list_server {

// Opens (and creates, or brings up to the current schema) the list in `file`. Throws
// StoreUnavailable when it cannot.
std::unique_ptr<ListStore> open_sqlite_store(const std::filesystem::path& file);

}  // namespace list_server
