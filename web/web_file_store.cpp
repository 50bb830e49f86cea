// The game's files in emscripten's file system, handed over to the page's storage around an
// append; a refusal is the runtime error of a failed file operation, as a full disk is on the
// terminal. Nothing here blocks or is interrupted: the folder is memory, the page's storage is
// reached through the bridge.
#include "web/web_file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "console/text_file.hpp"
#include "web/page_bridge.hpp"

namespace web {

namespace {

namespace code = console::runtime_error_code;
using console::FileError;

class WebFile final : public console::StoredFile {
public:
    WebFile(int fd, std::string handed_over) : fd_(fd), handed_over_(std::move(handed_over)) {}
    WebFile(const WebFile&) = delete;
    WebFile& operator=(const WebFile&) = delete;
    ~WebFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    std::int64_t size() override {
        struct stat info{};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }
    std::int64_t read_at(std::int64_t offset, std::span<char> into,
                         const console::StopCheck& /*stop*/) override {
        return ::pread(fd_, into.data(), into.size(), offset);
    }
    // One page plays one game at a time: no other program holds the lock.
    bool try_lock() override { return true; }
    bool cut(std::int64_t size) override { return ::ftruncate(fd_, size) == 0; }
    std::int64_t add(std::string_view bytes, const console::StopCheck& /*stop*/) override {
        return ::write(fd_, bytes.data(), bytes.size());
    }
    // The folder is memory: the file is kept for good once it is closed and handed over.
    bool sync() override { return true; }
    bool close() override {
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        return closed && (handed_over_.empty() || page::append_closed(handed_over_.c_str()) == 0);
    }

private:
    int fd_;
    std::string handed_over_;  // an append's path, handed back to the page at the close
};

}  // namespace

std::unique_ptr<console::StoredFile> WebFileStore::open(std::string_view name, Access access,
                                                        const console::StopCheck& /*stop*/) {
    const std::string path = folder_ / name;
    const bool appending = access == Access::append;
    if (appending) {
        if (const int refused = page::append_opening(path.c_str()); refused != 0) {
            throw FileError{refused};
        }
    }
    const int fd = ::open(path.c_str(), appending ? O_RDWR | O_APPEND : O_RDONLY);
    if (fd < 0) {
        throw FileError{errno == ENOENT ? code::file_not_found : code::access_denied};
    }
    auto file = std::make_unique<WebFile>(fd, appending ? path : std::string());
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw FileError{code::access_denied};
    }
    return file;
}

}  // namespace web
