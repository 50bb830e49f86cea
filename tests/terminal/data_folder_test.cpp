// The player's data folder and the files found in it: the own list and the records share one rule.
#include "terminal/files/data_folder.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "terminal/files/list_opening.hpp"
#include "terminal/files/record_files.hpp"

namespace terminal {
namespace {

using std::filesystem::path;

// Each row checks three paths, since the list and the records must lie in the very folder that was
// chosen. A bad value falls through to the next source: 'relative' and 'relative home' together
// end at the user database.
TEST(DataFolder, XdgThenHomeThenTheUserDatabaseAndRelativeValuesAreIgnored) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // The path is copied out here, before data_folder runs, because a later getpwuid call may
    // overwrite the entry.
    const path users = path(user->pw_dir) / ".local/share/pallerokamu";
    struct Case {
        // Null stands for a variable that is not set; an empty one is a separate case with the
        // same outcome.
        const char* xdg_data_home;
        const char* home;
        path folder;
    };
    const std::vector<Case> cases = {
        {"/data", "/home/p", "/data/pallerokamu"},
        {"/data", nullptr, "/data/pallerokamu"},
        {nullptr, "/home/p", "/home/p/.local/share/pallerokamu"},
        {"", "/home/p", "/home/p/.local/share/pallerokamu"},
        {"relative/data", "/home/p", "/home/p/.local/share/pallerokamu"},
        {nullptr, nullptr, users},
        {nullptr, "", users},
        {"relative", "relative home", users},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, hence the '(unset)' label.
        const std::string what =
            std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") + ", " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(data_folder(c.xdg_data_home, c.home), c.folder) << what;
        EXPECT_EQ(own_list(c.xdg_data_home, c.home), c.folder / "enkka.dat") << what;
        EXPECT_EQ(records_folder(c.xdg_data_home, c.home), c.folder / "records") << what;
    }
}

}  // namespace
}  // namespace terminal
