// Running pieces of the game on the sim: temporary file folders, start times that make the draws
// come out as a test needs, and reading back what the screen showed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/sim.hpp"
#include "core/game_state.hpp"

namespace core::testing {

// A fresh folder for the files of one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path high_scores() const { return path_ / "enkka.dat"; }
    void write(std::string_view bytes) const;  // the whole of enkka.dat
    std::string read() const;                  // the whole of enkka.dat

private:
    std::filesystem::path path_;
};

// The time of day `ms` after `start`, as the sim's clock gives it.
console::TimeOfDay time_after(const console::TimeOfDay& start, console::SimMs ms);

// One draw that a test wants: at virtual time `at_ms`, reseed and random_below(n) gives `result`.
struct WantedDraw {
    console::SimMs at_ms;
    std::uint16_t n;
    std::uint16_t result;
};

// The first start time of day from 12:00:00.00 on, in hundredths, at which every wanted draw
// comes out as wanted.
console::SimOptions start_for(const std::vector<WantedDraw>& draws);

// How long the scene of `stage` plays, measured on the sim.
console::SimMs scene_ms(std::int16_t stage);

using console::row_text;

// The weight shown on row 1 of a turn's screen ("   Elukkasi painaa <weight> kg"), if it shows.
std::optional<int> weight_shown(const console::Screen& screen);

using console::golden;

// Rows first to last of a picture without their trailing blanks, each ended by a line end.
std::string trimmed_rows(const console::Screen& screen, int first_row, int last_row);

}  // namespace core::testing
