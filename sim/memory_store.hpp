// MemoryStore: the sim's file store. Files are bytes in memory, kept by name, and the store fails
// on demand as a disk can: short reads and writes, a full disk, a refused sync, a read error, a
// kill between two calls, a name that is no regular file, a lock that another game holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.hpp"

namespace sim {

// One file of the store: its bytes and how it is unlike a plain file.
struct MemoryFile {
    std::string bytes;
    bool regular = true;       // false: a folder, FIFO or device by that name
    bool read_only = false;    // an append is refused
    bool append_only = false;  // cannot be cut (chattr +a)
    // An append holds it: one open now, or another game's (set by a test), which lets go after
    // `lets_go_after` tries of an append to take it (never when negative).
    bool locked = false;
    int lets_go_after = -1;
};

// What the disk under the store does wrong, for every file.
struct StoreFaults {
    std::size_t read_piece = std::numeric_limits<std::size_t>::max();   // a read gives at most this
    std::size_t write_piece = std::numeric_limits<std::size_t>::max();  // a write takes at most this
    // A full disk: an open file may grow this many bytes past its size at the open, as under a
    // file-size limit; what a cut gave back can be written again.
    std::size_t room = std::numeric_limits<std::size_t>::max();
    bool refuse_sync = false;   // what was written is refused late, at the sync
    bool refuse_close = false;  // the close reports a failure
    bool fail_reads = false;    // every read fails
    bool interrupt = false;     // a signal interrupts every read and write once: each asks its stop check
    // The program is killed just before this call of the store (counted from 0 over the opens and
    // every call of an open file): the call and all after it throw Killed and change nothing.
    std::optional<int> kill_at;
};

class MemoryStore final : public console::FileStore {
public:
    // A regular file of these bytes, in place of any file by that name.
    MemoryFile& put(const std::string& name, std::string bytes);
    bool has(const std::string& name) const;
    MemoryFile& file(const std::string& name);
    // The whole of a file; throws std::out_of_range when there is none.
    const std::string& contents(const std::string& name = "enkka.dat") const;
    // Calls made so far: the opens and every call of an open file.
    int calls() const { return calls_; }

    StoreFaults faults;

    std::unique_ptr<console::StoredFile> open(std::string_view name, Access access,
                                              const console::StopCheck& stop) override;

private:
    class Handle;
    // Counts a call, or throws Killed when the program is killed by now.
    void call();

    std::map<std::string, MemoryFile, std::less<>> files_;
    int calls_ = 0;
};

}  // namespace sim
