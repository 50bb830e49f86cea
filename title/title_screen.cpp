// The title screen: the lines built up with their pauses, then the tune until a key waits.
#include "title/title_screen.hpp"

#include "title/title_lines.hpp"
#include "title/title_tune.hpp"

namespace title {

void show_title(console::Console& con) {
    con.set_text_mode(40);
    con.set_background(console::colour::blue);
    con.clear_screen();
    for (int row = 1; row < title_first_row; ++row) {
        con.write_line();
    }
    con.set_text_colour(title_lines.front().colour);
    con.pause_ms(title_first_pause_ms);
    for (const TitleLine& line : title_lines) {
        con.set_text_colour(line.colour);
        con.write_text(line.text);
        for (int i = 0; i < line.line_ends; ++i) {
            con.write_line();
        }
        if (line.pause_ms > 0) {
            con.pause_ms(line.pause_ms);
        }
    }
    // The key is looked at only between two whole playings, and left waiting for the line read
    // that follows the splash.
    do {
        title_tune(con);
    } while (!con.key_waiting());
}

void title_tune(console::Console& con) {
    for (const Note& note : title_tune_notes) {
        con.tone_on(note.hz);
        con.pause_ms(note.ms);
    }
    con.tone_off();
}

}  // namespace title
