// Where a site's list is kept: the entries in the order the database gave them, each with the
// record that proves it. One record is kept once, however often and wherever it is posted.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "list_server/record_check.hpp"

namespace list_server {

struct StoredEntry {
    std::int64_t position = 0;  // from 1, in the order kept
    ListEntry entry;
    std::string record;     // the record's text
    std::string posted_at;  // when it was kept, UTC, as "YYYY-MM-DDTHH:MM:SSZ"
};

struct Kept {
    std::int64_t position = 0;
    bool already = false;  // the record had been kept before, at that position
};

// The database cannot be reached or refused the work: nothing was kept, and a later try may
// succeed.
class StoreUnavailable : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ListStore {
public:
    ListStore() = default;
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;
    virtual ~ListStore() = default;

    // Keeps a checked record and its entry at the end of the list, whole or not at all; a record
    // kept before stays where it is. `digest` names the record's text. Throws StoreUnavailable.
    virtual Kept keep(const CheckedRecord& checked, const std::string& digest,
                      const std::string& posted_at) = 0;
    // The list from `after` on (0: the whole list), in order. Throws StoreUnavailable.
    virtual std::vector<StoredEntry> entries(std::int64_t after = 0) = 0;
};

}  // namespace list_server
