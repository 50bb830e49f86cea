// PosixStore: the game's files in a folder on the disk, through POSIX descriptors.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "console/backend.hpp"

namespace terminal {

// Opens only regular files, without blocking on a FIFO; an append holds flock's exclusive lock
// and writes through a descriptor that appends, so another program's line is never written over
// and a file that takes appends only (chattr +a) is appended to. A write past a file-size limit
// (ulimit -f, with SIGXFSZ ignored as the terminal's signal watch does) fails as on a full disk.
// An interrupted call asks the stop check and goes on.
class PosixStore final : public console::FileStore {
public:
    explicit PosixStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::unique_ptr<console::StoredFile> open(std::string_view name, Access access,
                                              const console::StopCheck& stop) override;

private:
    std::filesystem::path folder_;
};

}  // namespace terminal
