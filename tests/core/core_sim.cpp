// Running pieces of the game on the sim.
#include "core_sim.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "console/random.hpp"
#include "scenes/scene_player.hpp"

namespace core::testing {

TempDir::TempDir() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("pallerokamu-core-" + std::to_string(entropy()) + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view bytes) const {
    std::ofstream out(high_scores(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read() const {
    std::ifstream in(high_scores(), std::ios::binary);
    std::string bytes(std::filesystem::file_size(high_scores()), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

console::TimeOfDay time_after(const console::TimeOfDay& start, console::SimMs ms) {
    constexpr console::SimMs ms_per_day = 24LL * 60 * 60 * 1000;
    const console::SimMs from =
        ((start.hour * 60LL + start.minute) * 60 + start.second) * 1000 + start.hundredths * 10LL;
    const console::SimMs t = (from + ms) % ms_per_day;
    return {static_cast<int>(t / 3'600'000), static_cast<int>(t / 60'000 % 60),
            static_cast<int>(t / 1000 % 60), static_cast<int>(t / 10 % 100)};
}

console::SimOptions start_for(const std::vector<WantedDraw>& draws) {
    const console::TimeOfDay noon{12, 0, 0, 0};
    for (console::SimMs offset = 0; offset < 24LL * 60 * 60 * 1000; offset += 10) {
        const console::TimeOfDay start = time_after(noon, offset);
        bool all = true;
        for (const WantedDraw& wanted : draws) {
            console::RandomGenerator generator;
            generator.reseed(time_after(start, wanted.at_ms));
            if (generator.below(wanted.n) != wanted.result) {
                all = false;
                break;
            }
        }
        if (all) {
            return console::SimOptions{.start = start};
        }
    }
    throw std::runtime_error("no start time of day gives these draws");
}

console::SimMs scene_ms(std::int16_t stage) {
    console::Sim sim;
    console::Console con(sim, sim, sim);
    GameState state;
    state.weight = 100;
    scenes::play_stage_scene(con, state, stage);
    return sim.now_ms();
}

std::optional<int> weight_shown(const console::Screen& screen) {
    const std::string row = row_text(screen, 1);
    const std::string lead = "   Elukkasi painaa ";
    if (screen.columns() != 80 || !row.starts_with(lead) || !row.ends_with(" kg")) {
        return std::nullopt;
    }
    return std::stoi(row.substr(lead.size(), row.size() - lead.size() - 3));
}

std::string trimmed_rows(const console::Screen& screen, int first_row, int last_row) {
    std::ostringstream out;
    for (int row = first_row; row <= last_row; ++row) {
        out << row_text(screen, row) << '\n';
    }
    return out.str();
}

}  // namespace core::testing
