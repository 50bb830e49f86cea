// The four end checks at the head of every turn.
#include "core/end_checks.hpp"

#include "core/game_end.hpp"

namespace core {

void check_end(console::Console& con, game::GameState& state) {
    for (const EndCheck& check : end_checks) {
        const std::int16_t value = state.*check.counter;
        if (check.exact ? value == check.limit : value > check.limit) {
            if (check.clears_first) {
                con.clear_screen();
            }
            con.write_text(check.message);
            con.write_line();
            state.last_key = con.read_key();
            end_game(con, state);
        }
    }
}

}  // namespace core
