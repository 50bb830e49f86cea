// ScratchStore: a file store that is read and never written. Each file is opened in the store below
// it the first time it is opened here, and read there from then on, as far as it reached then; what
// is added goes to memory beside it. So a replayed game reads the list as it is, whatever its size,
// and adds its entry to a scratch that is gone at the end.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.hpp"

namespace console {

class ScratchStore final : public FileStore {
public:
    explicit ScratchStore(FileStore& below) : below_(below) {}

    std::unique_ptr<StoredFile> open(std::string_view name, Access access, const StopCheck& stop) override;

private:
    // One file as this store sees it: the first bytes of the file below, then what was added.
    struct Scratch;
    class File;

    FileStore& below_;
    std::map<std::string, std::shared_ptr<Scratch>, std::less<>> files_;
};

}  // namespace console
