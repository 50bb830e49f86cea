// The browser edition's entry: the page calls pallerokamu_run when the player starts a game, and
// the game runs on a Console over the page's screen, keys, speaker, clock and storage until it
// ends; its end goes back to the page, which keeps the last picture and offers a new game.
#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "core/game.hpp"
#include "web/page_bridge.hpp"
#include "web/web_clock.hpp"
#include "web/web_display.hpp"
#include "web/web_file_store.hpp"
#include "web/web_speaker.hpp"

namespace {
// The in-memory folder that the page fills with the stored high-score file.
constexpr const char* file_folder = "/scores";
constexpr int internal_error_status = 70;
}  // namespace

extern "C" {

// One game from the title to its end.
EMSCRIPTEN_KEEPALIVE void pallerokamu_run() {
    console::ProgramExit end{};
    std::optional<std::string> internal_error;
    try {
        web::WebClock clock;
        web::WebDisplay display(clock);
        web::WebSpeaker speaker(clock);
        web::WebFileStore store(file_folder);
        console::Console con(display, speaker, clock, store);
        try {
            core::run_game(con);
        } catch (const console::ProgramExit& exit) {
            end = exit;
        }
    } catch (const console::ProgramExit& exit) {  // from the Console's last picture
        end = exit;
    } catch (const std::exception& error) {
        internal_error = error.what();
    } catch (...) {
        internal_error = "unknown exception";
    }
    web::page::game_ended(internal_error ? internal_error_status : end.status,
                          internal_error ? internal_error->c_str() : nullptr);
}

// The CP437 code of a typed character, the terminal edition's table; -1 when it has none.
EMSCRIPTEN_KEEPALIVE int pallerokamu_key_code(int unicode) {
    const auto code = console::cp437_from_unicode(static_cast<char32_t>(unicode));
    return code ? *code : -1;
}
}
