// The browser edition's entry: the page calls pallerokamu_run when the player starts a game, and
// the game runs on a Console over the page's screen, keys, speaker, clock and storage until it
// ends; its end goes back to the page, which keeps the last picture and offers a new game.
#include <emscripten.h>

#include <string>

#include "console/console.hpp"
#include "console/run_to_exit.hpp"
#include "console/typed_key.hpp"
#include "core/game.hpp"
#include "web/page_bridge.hpp"
#include "web/web_clock.hpp"
#include "web/web_display.hpp"
#include "web/web_file_store.hpp"
#include "web/web_speaker.hpp"

extern "C" {

// One game from the title to its end.
EMSCRIPTEN_KEEPALIVE void pallerokamu_run() {
    const std::string folder(console::browser_file_folder);
    web::WebClock clock;
    web::WebDisplay display(clock);
    web::WebSpeaker speaker(clock);
    web::WebFileStore store(folder);
    console::Console con(display, speaker, clock, store);
    const console::RunEnd end = console::run_to_exit(con, core::run_game);
    web::page::game_ended(end.status, end.internal_error ? end.internal_error->c_str() : nullptr);
}

// The key of a typed character (a Unicode code point), by the rule of every edition, as its
// key number.
EMSCRIPTEN_KEEPALIVE int pallerokamu_key(int unicode) {
    return console::key_number(console::key_from_character(static_cast<char32_t>(unicode)));
}
}
