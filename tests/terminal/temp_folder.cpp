// Temporary folders for tests.
#include "temp_folder.hpp"

#include <fstream>
#include <random>
#include <stdexcept>

namespace terminal {

// Makes, fills and removes one folder per object. The constructor tries up to 100 random names and
// keeps only a folder that it created itself: create_directory gives false for one that is already
// there, so the destructor never empties another run's folder.
TempFolder::TempFolder() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("pallerokamu-test-" + std::to_string(entropy()) + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Entries cannot be removed from a folder without write permission, so that comes back first.
    // The error code keeps both calls from throwing out of a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view bytes, const std::string& name) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path_ / name;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // The size comes first so that one binary read takes everything, NUL bytes included; file_size
    // throws if the file is missing.
    std::string bytes(std::filesystem::file_size(path_ / name), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace terminal
