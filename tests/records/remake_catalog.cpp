// remake_catalog FOLDER: plays every script of the catalog (FOLDER/NAME.script) on the sim and
// writes its record, and the screens, tones and list entry of that record's replay, anew; says
// which files changed, so that a change to the game costs this command and a read of the diff.
// Exit status 0 when every script played, 1 when one could not be read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "catalog_files.hpp"

namespace {

// Writes `text` to `path` where it differs from what is there: whether it did.
bool written_anew(const std::filesystem::path& path, const std::string& text) {
    if (std::filesystem::exists(path) && catalog::file_text(path) == text) {
        return false;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: remake_catalog FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".script") {
            scripts.push_back(entry.path());
        }
    }
    std::sort(scripts.begin(), scripts.end());
    int changed = 0;
    int failed = 0;
    for (const auto& path : scripts) {
        const auto script = catalog::parse_script(catalog::file_text(path));
        if (const auto* error = std::get_if<std::string>(&script)) {
            std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error->c_str());
            ++failed;
            continue;
        }
        const console::GameRecord record = catalog::record_of(std::get<catalog::Script>(script));
        const catalog::Replayed game = catalog::replayed(record);
        const std::string name = path.stem().string();
        const std::pair<std::string, std::string> files[] = {
            {name + ".record", console::record_text(record)},
            {name + ".screens.txt", catalog::screens_file(game.snapshots)},
            {name + ".tones.txt", catalog::tones_file(game.tones)},
            {name + ".entry.txt", game.entry},
        };
        for (const auto& [file, text] : files) {
            if (written_anew(folder / file, text)) {
                std::printf("changed: %s\n", file.c_str());
                ++changed;
            }
        }
    }
    std::printf("%zu scripts played, %d files changed\n", scripts.size() - static_cast<std::size_t>(failed),
                changed);
    return failed == 0 ? 0 : 1;
}
