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
#include <string_view>

namespace sim {

// `got` against the file `folder/name`; else what first_difference says. A missing file fails and
// says how to make it.
::testing::AssertionResult same_as_golden_file(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& got);

// Where two golden texts first differ, in a few lines a person reads at once. A text of one short
// picture is shown side by side, the differing cells marked. In a longer one, the first differing
// line names its picture (the line "@ moment: ..." above it, where there is one) and shows each
// differing row of that picture, expected over actual, then counts the lines that differ after it.
std::string first_difference(std::string_view got, std::string_view want);

}  // namespace sim
