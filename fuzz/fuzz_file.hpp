// A file of the fuzzer's bytes under a folder of its own, for the text file targets.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Made at the first input, taken away when the run ends.
struct FuzzFolder {
    std::filesystem::path path;
    FuzzFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "pallerokamu-fuzz-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline std::filesystem::path fuzz_file(const std::uint8_t* data, std::size_t size) {
    static const FuzzFolder folder;
    const auto path = folder.path / "enkka.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
