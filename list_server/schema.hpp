// The list's schema, step by step: each database keeps the number of the last step it took, and a
// server that starts takes the steps after it, each whole or not at all. A step, once released, is
// never changed: a new one is added after it.
#pragma once

#include <span>
#include <string_view>

namespace list_server {

struct SchemaStep {
    int version;
    std::string_view sql;  // statements separated by ';'
};

std::span<const SchemaStep> sqlite_schema();
std::span<const SchemaStep> postgres_schema();

}  // namespace list_server
