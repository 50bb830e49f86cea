// The store whose files are read below and added to in memory.
#include "console/scratch_store.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/text_file.hpp"

namespace console {

// The file below stays open for the whole replay: it is read where it was at the first open, even
// when another game adds to it, or renames a new list into its place, meanwhile.
struct ScratchStore::Scratch {
    std::unique_ptr<StoredFile> below;
    std::int64_t kept = 0;
    std::string added;
};

class ScratchStore::File final : public StoredFile {
public:
    explicit File(std::shared_ptr<Scratch> scratch) : scratch_(std::move(scratch)) {}

    std::int64_t size() override {
        return scratch_->kept + static_cast<std::int64_t>(scratch_->added.size());
    }
    // Across the line between the two, in one read, as a file gives what it holds.
    std::int64_t read_at(std::int64_t offset, std::span<char> into, const StopCheck& stop) override {
        offset = std::max<std::int64_t>(offset, 0);
        std::int64_t got = 0;
        if (offset < scratch_->kept) {
            const auto below = static_cast<std::size_t>(
                std::min(static_cast<std::int64_t>(into.size()), scratch_->kept - offset));
            got = scratch_->below->read_at(offset, into.first(below), stop);
            if (got != static_cast<std::int64_t>(below)) {
                return got;  // a short read or a failure, as the file below gave it
            }
        }
        const std::string& added = scratch_->added;
        const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(
            offset + got - scratch_->kept, 0, static_cast<std::int64_t>(added.size())));
        const std::size_t count = std::min(into.size() - static_cast<std::size_t>(got), added.size() - from);
        std::memcpy(into.data() + got, added.data() + from, count);
        return got + static_cast<std::int64_t>(count);
    }
    bool cut(std::int64_t size) override {
        size = std::max<std::int64_t>(size, 0);
        if (size <= scratch_->kept) {
            scratch_->kept = size;
            scratch_->added.clear();
        } else {
            scratch_->added.resize(
                std::min(scratch_->added.size(), static_cast<std::size_t>(size - scratch_->kept)));
        }
        return true;
    }
    std::int64_t add(std::string_view bytes, const StopCheck& /*stop*/) override {
        scratch_->added.append(bytes);
        return static_cast<std::int64_t>(bytes.size());
    }
    bool try_lock() override { return true; }  // nobody else sees the scratch
    bool sync() override { return true; }
    bool close() override { return true; }

private:
    std::shared_ptr<Scratch> scratch_;
};

std::unique_ptr<StoredFile> ScratchStore::open(std::string_view name, Access /*access*/,
                                               const StopCheck& stop) {
    auto file = files_.find(name);
    if (file == files_.end()) {
        auto scratch = std::make_shared<Scratch>();
        scratch->below = below_.open(name, Access::read, stop);  // throws the store's FileError
        scratch->kept = scratch->below->size();
        if (scratch->kept < 0) {
            throw FileError{runtime_error_code::disk_read_error};
        }
        file = files_.emplace(std::string(name), std::move(scratch)).first;
    }
    return std::make_unique<File>(file->second);
}

}  // namespace console
