// A fresh folder for the files of one test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace terminal {

// Made empty under the system's temporary folder; removed with everything in it at the end, even
// when a test took its write permission away.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path high_scores() const { return path_ / "enkka.dat"; }
    // The whole of a file in the folder, enkka.dat unless named.
    std::filesystem::path write(std::string_view bytes, const std::string& name = "enkka.dat") const;
    std::string read(const std::string& name = "enkka.dat") const;

private:
    std::filesystem::path path_;
};

}  // namespace terminal
