// remake_catalog FOLDER: plays every script of the catalog (FOLDER/NAME.script) on the sim and
// writes its record, and the screens, tones and list entry of that record's replay, anew, and the
// screens, tones and entry of every record of format 1 kept as it was (FOLDER/format_1/NAME.record);
// says which files changed, so that a change to the game costs this command and a read of the diff.
// Exit status 0 when every script played, 1 when one could not be read.
#include <algorithm>
#include <cstdint>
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

// The files of a record's game beside it in `folder`, the record's own among them where given:
// how many changed, each said.
int written(const std::filesystem::path& folder, const std::string& name, const console::GameRecord& record,
            bool with_the_record) {
    const catalog::Replayed game = catalog::replayed(record);
    const std::pair<std::string, std::string> files[] = {
        {name + ".record", with_the_record ? console::record_text(record) : std::string()},
        {name + ".screens.txt", catalog::screens_file(game.snapshots)},
        {name + ".tones.txt", catalog::tones_file(game.tones)},
        {name + ".entry.txt", game.entry},
    };
    int changed = 0;
    for (const auto& [file, text] : files) {
        if ((with_the_record || !file.ends_with(".record")) && written_anew(folder / file, text)) {
            std::printf("changed: %s\n", (folder / file).lexically_relative(folder.parent_path()).c_str());
            ++changed;
        }
    }
    return changed;
}

// The thirty-menu game's record with its third turn's weight 5 kg more than the game shows: every
// edition replays it to see the replay part there.
console::GameRecord heavier_at_turn_3(console::GameRecord record) {
    int turns = 0;
    for (console::Checkpoint& checkpoint : record.checkpoints) {
        if (checkpoint.kind == console::Checkpoint::Kind::turn && ++turns == 3) {
            checkpoint.weight = static_cast<std::int16_t>(checkpoint.weight + 5);
            break;
        }
    }
    return record;
}

std::vector<std::filesystem::path> files_of(const std::filesystem::path& folder, std::string_view extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: remake_catalog FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::vector<std::filesystem::path> scripts = files_of(folder, ".script");
    int changed = 0;
    int failed = 0;
    for (const auto& path : scripts) {
        const auto script = catalog::parse_script(catalog::file_text(path));
        if (const auto* error = std::get_if<std::string>(&script)) {
            std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error->c_str());
            ++failed;
            continue;
        }
        changed += written(folder, path.stem().string(),
                           catalog::record_of(std::get<catalog::Script>(script)), true);
    }
    const auto thirty_menus = console::parse_record(catalog::file_text(folder / "thirty_menus.record"));
    if (const auto* record = std::get_if<console::GameRecord>(&thirty_menus)) {
        const std::filesystem::path parted = folder / "parted" / "heavier_at_turn_3.record";
        if (written_anew(parted, console::record_text(heavier_at_turn_3(*record)))) {
            std::printf("changed: %s\n", parted.lexically_relative(folder).c_str());
            ++changed;
        }
    }
    for (const auto& path : files_of(folder / "format_1", ".record")) {
        const auto record = console::parse_record(catalog::file_text(path));
        if (const auto* error = std::get_if<console::RecordError>(&record)) {
            std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error->message().c_str());
            ++failed;
            continue;
        }
        changed +=
            written(path.parent_path(), path.stem().string(), std::get<console::GameRecord>(record), false);
    }
    std::printf("%zu scripts played, %d files changed\n", scripts.size() - static_cast<std::size_t>(failed),
                changed);
    return failed == 0 ? 0 : 1;
}
