// WebFileStore: the high-score file in the browser's storage. The game's folder is in emscripten's
// file system, in memory; an append takes the file's latest stored copy under a lock shared by
// every tab, and writes it through to IndexedDB as soon as it closes, so a closed tab loses
// nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "console/backend.hpp"

namespace web {

class WebFileStore final : public console::FileStore {
public:
    explicit WebFileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // An append hands the file over to the page before it opens and after it has closed; a game
    // that ends in between lets go of the lock at its end.
    std::unique_ptr<console::StoredFile> open(std::string_view name, Access access,
                                              const console::StopCheck& stop) override;

private:
    std::filesystem::path folder_;
};

}  // namespace web
