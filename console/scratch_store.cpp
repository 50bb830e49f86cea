// The store whose files are read once and then kept in memory.
#include "console/scratch_store.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "console/text_file.hpp"

namespace console {

namespace {
class CopiedFile final : public StoredFile {
public:
    explicit CopiedFile(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t size() override { return static_cast<std::int64_t>(bytes_->size()); }
    std::int64_t read_at(std::int64_t offset, std::span<char> into, const StopCheck& /*stop*/) override {
        const auto from =
            std::min(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), bytes_->size());
        const std::size_t count = std::min(into.size(), bytes_->size() - from);
        std::memcpy(into.data(), bytes_->data() + from, count);
        return static_cast<std::int64_t>(count);
    }
    bool cut(std::int64_t size) override {
        bytes_->resize(std::min(bytes_->size(), static_cast<std::size_t>(std::max<std::int64_t>(size, 0))));
        return true;
    }
    std::int64_t add(std::string_view bytes, const StopCheck& /*stop*/) override {
        bytes_->append(bytes);
        return static_cast<std::int64_t>(bytes.size());
    }
    bool try_lock() override { return true; }  // nobody else sees a copy
    bool sync() override { return true; }
    bool close() override { return true; }

private:
    std::shared_ptr<std::string> bytes_;
};

// The whole of a file of the store below; throws its FileError as the store's open does.
std::string whole_file(FileStore& store, std::string_view name, const StopCheck& stop) {
    const std::unique_ptr<StoredFile> file = store.open(name, FileStore::Access::read, stop);
    std::string bytes;
    std::array<char, 4096> piece{};
    for (;;) {
        const std::int64_t got = file->read_at(static_cast<std::int64_t>(bytes.size()), piece, stop);
        if (got < 0) {
            throw FileError{runtime_error_code::disk_read_error};
        }
        if (got == 0) {
            return bytes;
        }
        // A list the game would not read to its end is not copied whole either.
        if (static_cast<std::int64_t>(bytes.size()) > longest_text) {
            throw FileError{runtime_error_code::disk_read_error};
        }
        bytes.append(piece.data(), static_cast<std::size_t>(got));
    }
}
}  // namespace

std::unique_ptr<StoredFile> ScratchStore::open(std::string_view name, Access /*access*/,
                                               const StopCheck& stop) {
    auto copy = copies_.find(name);
    if (copy == copies_.end()) {
        copy =
            copies_.emplace(std::string(name), std::make_shared<std::string>(whole_file(below_, name, stop)))
                .first;
    }
    return std::make_unique<CopiedFile>(copy->second);
}

}  // namespace console
