// PosixStore: the game's files on the disk, through POSIX descriptors.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/backend.hpp"
#include "terminal/files/list_opening.hpp"

namespace terminal {

// Opens only regular files, never through a link and without blocking on a FIFO (see
// open_file); an append takes flock's exclusive lock (of the file, or of a lock file beside it) and writes
// through a descriptor that appends, so another program's line is never written over and a file that takes
// appends only (chattr +a) is appended to. A write past a file-size limit (ulimit -f, with SIGXFSZ ignored as
// the terminal's signal watch does) fails as on a full disk. An interrupted call asks the stop check and goes
// on.
class PosixStore final : public console::FileStore {
public:
    // Files by name in `folder`, each opened when it is asked for.
    explicit PosixStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Only the file `name`, opened already (the list, opened at the game's start, perhaps with a
    // group the game no longer has): each open takes a second descriptor of that one. An append
    // locks `lock` where it is open (the machine's lock file), else the file itself.
    PosixStore(std::string name, OpenedFile file, OpenedFile lock = {})
        : held_name_(std::move(name)), held_(std::move(file)), lock_(std::move(lock)) {}

    std::unique_ptr<console::StoredFile> open(std::string_view name, Access access,
                                              const console::StopCheck& stop) override;

private:
    std::filesystem::path folder_;
    std::optional<std::string> held_name_;
    OpenedFile held_;
    OpenedFile lock_;
};

}  // namespace terminal
