// The wipe: blue bars over the drawing area, invisible on the blue of a turn, between two frames.
#include <string_view>

#include "scenes/scene_player.hpp"
#include "scenes/stage_scene.hpp"

namespace scenes {

namespace {

// A blank, 67 full blocks and a blank.
constexpr std::string_view wipe_bar =
    " ███████████████████████████████████████████████████████████████████ "_cp;
static_assert(wipe_bar.size() == 69 && wipe_bar.front() == ' ' && wipe_bar.back() == ' ' &&
              wipe_bar.substr(1, 67).find_first_not_of('\xDB') == std::string_view::npos);

constexpr int bars = 18;

}  // namespace

// The first bar starts at column 10 of row 5; each line end brings the next to column 1, so the
// bars cover rows 5 to 22 and end with the cursor at column 1 of row 23.
void wipe(console::Console& con) {
    con.go_to(10, 5);
    con.set_text_colour(blue);
    for (int i = 0; i < bars; ++i) {
        con.write_text(wipe_bar);
        con.write_line();
    }
    con.set_text_colour(brown);
}

}  // namespace scenes
