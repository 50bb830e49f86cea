// Golden pictures kept as text files beside the tests, one screen a file, so a reader checks them
// against the game's screen at a glance and a change of art shows as a diff of pictures.
//
// Update mode: with PALLEROKAMU_UPDATE_GOLDENS=1 in the environment, a comparison writes what the
// game drew into its file and passes; `git diff` then shows what changed, to be read before it is
// committed:  PALLEROKAMU_UPDATE_GOLDENS=1 ctest --test-dir build/test -R Goldens
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sim {

// `got` against the file `folder/name`; else the two pictures side by side, the differing cells
// marked. A missing file fails and says how to make it.
::testing::AssertionResult same_as_golden_file(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& got);

}  // namespace sim
