// The sim's files in memory, failing on demand.
#include "sim/memory_store.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "console/text_file.hpp"
#include "sim/stops.hpp"

namespace sim {

using console::FileError;
namespace code = console::runtime_error_code;

// An open file refers to the store's own MemoryFile, not to a copy, so a cut or an add shows at
// once in contents() and to other handles. The store must therefore outlive it. Each operation
// goes through store_.call() before anything else, which is what makes a killed call change
// nothing.
class MemoryStore::Handle final : public console::StoredFile {
public:
    // The room is capped before it is added, since the default room is the largest size_t and a
    // plain sum would wrap. A file of 100 bytes with room 20 may grow to 120.
    Handle(MemoryStore& store, MemoryFile& file)
        : store_(store),
          file_(file),
          largest_(file.bytes.size() +
                   std::min(store.faults.room, std::numeric_limits<std::size_t>::max() - file.bytes.size())) {
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // A handle that was refused the lock must not free the holder's. No store call is made here,
    // so a kill cannot throw from the destructor and the lock is still let go.
    ~Handle() override {
        if (holds_lock_) {
            file_.locked = false;
        }
    }

    bool try_lock() override {
        store_.call();
        // With `lets_go_after` at 2, two tries are refused (2 to 1, 1 to 0) and the third takes
        // the lock. A negative count is never lowered, so it refuses for as long as the lock is
        // held.
        if (file_.locked && file_.lets_go_after != 0) {
            file_.lets_go_after -= file_.lets_go_after > 0 ? 1 : 0;
            return false;
        }
        file_.locked = true;
        holds_lock_ = true;
        return true;
    }

    std::int64_t size() override {
        store_.call();
        return static_cast<std::int64_t>(file_.bytes.size());
    }

    std::int64_t read_at(std::int64_t offset, std::span<char> into, const console::StopCheck& stop) override {
        store_.call();
        interrupted(stop);
        if (store_.faults.fail_reads) {
            return -1;
        }
        // An offset past the end is pulled back to it, which gives a read of 0 bytes. With 10
        // bytes in the file, offset 8 and a buffer of 4, the read gives 2.
        const auto from = std::min(static_cast<std::size_t>(offset), file_.bytes.size());
        const std::size_t got = std::min({into.size(), store_.faults.read_piece, file_.bytes.size() - from});
        std::memcpy(into.data(), file_.bytes.data() + from, got);
        return static_cast<std::int64_t>(got);
    }

    bool cut(std::int64_t size) override {
        store_.call();
        if (file_.append_only) {
            return false;
        }
        file_.bytes.resize(static_cast<std::size_t>(size));
        return true;
    }

    std::int64_t add(std::string_view bytes, const console::StopCheck& stop) override {
        store_.call();
        interrupted(stop);
        // The room is worked out from the present size at every call; the inner min keeps it at 0
        // instead of wrapping when the file is already over its limit. With a limit of 120 and a
        // size of 115, adding 8 bytes takes 5, and the next add returns -1.
        const std::size_t room = largest_ - std::min(largest_, file_.bytes.size());
        const std::size_t taken = std::min({bytes.size(), store_.faults.write_piece, room});
        if (taken == 0) {
            return -1;  // a full disk
        }
        file_.bytes += bytes.substr(0, taken);
        return static_cast<std::int64_t>(taken);
    }

    bool sync() override {
        store_.call();
        // The bytes are already in the file by now; a refusal takes none of them back.
        return !store_.faults.refuse_sync;
    }

    bool close() override {
        store_.call();
        return !store_.faults.refuse_close;
    }

private:
    // Called before any byte moves, so a stop check that throws leaves the file as it was.
    void interrupted(const console::StopCheck& stop) const {
        if (store_.faults.interrupt && stop) {
            stop();
        }
    }

    MemoryStore& store_;
    MemoryFile& file_;
    bool holds_lock_ = false;
    std::size_t largest_;  // the size the disk lets it grow to
};

// An existing file is reset in place, its flags and lock included, so references to it stay valid
// and see the new contents.
MemoryFile& MemoryStore::put(const std::string& name, std::string bytes) {
    MemoryFile& file = files_[name];
    file = MemoryFile{};
    file.bytes = std::move(bytes);
    return file;
}

bool MemoryStore::has(const std::string& name) const { return files_.contains(name); }

MemoryFile& MemoryStore::file(const std::string& name) { return files_.at(name); }

const std::string& MemoryStore::contents(const std::string& name) const { return files_.at(name).bytes; }

void MemoryStore::call() {
    // With `kill_at` at 3, calls 0, 1 and 2 go through and the next one throws, leaving calls() at
    // 3.
    if (faults.kill_at && calls_ >= *faults.kill_at) {
        throw Killed{};  // a dead program's calls are not counted: every one after it fails too
    }
    ++calls_;
}

std::unique_ptr<console::StoredFile> MemoryStore::open(std::string_view name, Access access,
                                                       const console::StopCheck& /*stop*/) {
    // Counted before the lookup, so an open that fails is a call too.
    call();
    const auto found = files_.find(name);
    if (found == files_.end()) {
        throw FileError{code::file_not_found};
    }
    MemoryFile& file = found->second;
    const bool appending = access == Access::append;
    // A read-only file still opens for reading. The lock is not looked at here: it is taken by
    // try_lock on the open file.
    if (!file.regular || (appending && file.read_only)) {
        throw FileError{code::access_denied};
    }
    return std::make_unique<Handle>(*this, file);
}

}  // namespace sim
