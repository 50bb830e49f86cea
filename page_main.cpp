// The browser edition's entry: the page calls pallerokamu_run when the player starts a game, and
// the game runs on a Console over the page's screen, keys, speaker, clock and storage until it
// ends; its end goes back to the page, which keeps the last picture and offers a new game. A
// recorded game is shown again through pallerokamu_replay, the list read and never written.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <ios>
#include <string>
#include <utility>
#include <variant>

#include "console/console.hpp"
#include "console/game_record.hpp"
#include "console/replay.hpp"
#include "console/run_to_exit.hpp"
#include "console/scratch_store.hpp"
#include "console/typed_key.hpp"
#include "core/game.hpp"
#include "web/page_bridge.hpp"
#include "web/web_clock.hpp"
#include "web/web_display.hpp"
#include "web/web_file_store.hpp"
#include "web/web_speaker.hpp"

namespace {
// The page's screen and keys, speaker, clock and storage, for one game.
struct PageMachine {
    web::WebClock clock;
    web::WebDisplay display{clock};
    web::WebSpeaker speaker{clock};
    web::WebFileStore store{std::string(console::browser_file_folder)};
};

// The record that the page put into the game's files to be replayed.
constexpr const char* record_to_replay = "/replay.record";

// Read at its size in one piece (no more than one byte past any record's, which is refused as
// larger): a WebAssembly memory, once grown, never shrinks, so a text grown by doubling would keep
// its copies for good.
std::variant<console::GameRecord, console::RecordError> record_of_page() {
    std::ifstream file(record_to_replay, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    const auto most = static_cast<std::streamoff>(console::largest_record_bytes + 1);
    std::string text(static_cast<std::size_t>(std::clamp<std::streamoff>(size, 0, most)), '\0');
    file.seekg(0);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return console::parse_record(text);
}

void game_ended(const console::RunEnd& end) {
    const std::string parting = end.parting ? end.parting->line() : "";
    web::page::game_ended(end.status, end.internal_error ? end.internal_error->c_str() : nullptr,
                          end.parting ? parting.c_str() : nullptr);
}
}  // namespace

extern "C" {

// One game from the title to its end; its record goes to the page. `time_held`: the page holds
// the time of day (its ?time= setting), and every draw is seeded with it.
EMSCRIPTEN_KEEPALIVE void pallerokamu_run(int time_held) {
    PageMachine page;
    console::Console con(page.display, page.speaker, page.clock, page.store);
    if (time_held != 0) {
        con.hold_time_of_day();
    }
    const console::RunEnd end = console::run_to_exit(con, core::run_game);
    web::page::record_kept(console::record_text(con.record(end.status)).c_str());
    game_ended(end);
}

// Why the record the page put in /replay.record cannot be replayed, in one line; empty when it can.
EMSCRIPTEN_KEEPALIVE const char* pallerokamu_replay_refusal() {
    static std::string refusal;
    const auto parsed = record_of_page();
    const auto* error = std::get_if<console::RecordError>(&parsed);
    refusal = error ? error->message() : "";
    return refusal.c_str();
}

// The recorded game in /replay.record from its title to its end.
EMSCRIPTEN_KEEPALIVE void pallerokamu_replay() {
    auto parsed = record_of_page();
    if (const auto* error = std::get_if<console::RecordError>(&parsed)) {
        game_ended({console::internal_error_status, 0, error->message(), std::nullopt});
        return;
    }
    PageMachine page;
    console::Replay replay(page.display, page.speaker, page.clock,
                           std::get<console::GameRecord>(std::move(parsed)),
                           1);                  // moved: a record of millions of keys is not held twice
    console::ScratchStore scratch(page.store);  // a replay never writes the list
    console::Console con(replay, replay, replay, scratch);
    con.follow_record(replay.record());
    game_ended(console::run_to_exit(con, core::run_game));
}

// The key of a typed character (a Unicode code point), by the rule of every edition, as its
// key number.
EMSCRIPTEN_KEEPALIVE int pallerokamu_key(int unicode) {
    return console::key_number(console::key_from_character(static_cast<char32_t>(unicode)));
}
}
