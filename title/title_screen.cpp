// The title screen (in progress).
#include "title/title_screen.hpp"

namespace title {

void show_title(console::Console& con) {
    con.set_text_mode(40);
    while (!con.key_waiting()) {
        title_tune(con);
    }
}

void title_tune(console::Console& con) { con.pause_ms(100); }

}  // namespace title
