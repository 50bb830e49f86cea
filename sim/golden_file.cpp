// Golden pictures kept as text files.
#include "sim/golden_file.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "sim/screen_compare.hpp"

namespace sim {

namespace {

// Only the exact value "1" turns update mode on: an unset variable, an empty one or "true" leaves
// the comparison in force.
bool updating() {
    const char* update = std::getenv("PALLEROKAMU_UPDATE_GOLDENS");
    return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

::testing::AssertionResult same_as_golden_file(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& got) {
    const std::filesystem::path path = folder / name;
    if (updating()) {
        // The temporary stream closes at the end of this statement, so nothing is left open on
        // return. Binary mode here and in the read below keeps line ends as they are.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << got;
        return ::testing::AssertionSuccess() << "updated " << path;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return ::testing::AssertionFailure()
               << "no golden picture " << path << " (PALLEROKAMU_UPDATE_GOLDENS=1 writes it)";
    }
    // The string gets its full length first, so that one read can fill it.
    std::string want(std::filesystem::file_size(path), '\0');
    file.read(want.data(), static_cast<std::streamsize>(want.size()));
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << " differs (got | want):\n" << side_by_side(got, want);
}

}  // namespace sim
