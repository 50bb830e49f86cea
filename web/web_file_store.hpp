// WebFileStore: the high-score file in the browser's storage. The game's folder is in memory; an
// append takes the file's latest stored copy under a lock shared by every tab, and writes it
// through to IndexedDB as soon as it closes, so a closed tab loses nothing.
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

#include "console/backend.hpp"

namespace web {

class WebFileStore final : public console::FileStore {
public:
    explicit WebFileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void append_opening(std::string_view name) override;
    void append_closed(std::string_view name) override;

private:
    std::filesystem::path folder_;
};

}  // namespace web
