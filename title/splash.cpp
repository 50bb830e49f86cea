// The splash: the PALLER logo put together piece by piece on cyan, then " RESTARTTED" in red.
#include "title/splash.hpp"

#include "title/logo_order.hpp"

namespace title {

void show_splash(console::Console& con) {
    con.set_background(console::colour::cyan);
    con.set_text_colour(console::colour::green);
    con.clear_screen();
    for (const LogoStep& step : logo_order) {
        const LogoPiece& piece = logo_pieces[step.letter - 1][step.row - logo_first_row];
        con.go_to(piece.column, piece.row);
        con.write_text(piece.text);
        con.write_line();
        if (step.pause_ms > 0) {
            con.pause_ms(step.pause_ms);
        }
    }
    con.write_line();
    con.go_to(14, 15);
    con.set_text_colour(console::colour::red);
    con.write_text(" RESTARTTED"_cp);
    con.write_line();
}

}  // namespace title
