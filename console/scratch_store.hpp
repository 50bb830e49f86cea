// ScratchStore: a file store that is read and never written. Each file is read from the store
// below it the first time it is opened, and from then on kept in memory, where appends go; so a
// replayed game reads the list as it is and adds its entry to a copy that is gone at the end.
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
    FileStore& below_;
    std::map<std::string, std::shared_ptr<std::string>, std::less<>> copies_;
};

}  // namespace console
