// The calls from the game's backends to the page's script. The waits hand control to the browser
// through Asyncify, so the game's one blocking sequence goes on where it left off.
#include "web/page_bridge.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, pk_present, (const std::uint8_t* cells, int cell_bytes, int columns, int cursor_column, int cursor_row,
                        const char* rows, const char* readable), {
    Module.page.present(HEAPU8.subarray(cells, cells + cell_bytes), columns, cursor_column, cursor_row,
                        UTF8ToString(rows), UTF8ToString(readable));
});
EM_JS(void, pk_bell, (), { Module.page.bell(); });
// The page is told the capacity because set() copies the whole array it returns, so `codes` must
// have room for that many bytes.
EM_JS(int, pk_take_keys, (std::uint8_t* codes, int capacity), {
    const keys = Module.page.takeKeys(capacity);
    HEAPU8.set(keys, codes);
    return keys.length;
});
// The page's answer becomes 1 or 0 to cross as a C int; take_break turns it back into a bool.
EM_JS(int, pk_take_break, (), { return Module.page.takeBreak() ? 1 : 0; });
EM_JS(int, pk_has_input, (), { return Module.page.hasInput() ? 1 : 0; });
// The C++ stack stays suspended until the promise settles, so the caller's locals are intact when
// the wait returns.
EM_ASYNC_JS(void, pk_wait_for_input, (double ms), { await Module.page.waitForInput(ms); });
EM_JS(double, pk_now_ms, (), { return Module.page.now(); });
// `out` is a byte address but HEAP32 counts four-byte ints: address 1024 is index 256.
EM_JS(void, pk_time_of_day, (int* out), { HEAP32.set(Module.page.timeOfDay(), out >> 2); });
EM_JS(void, pk_tone, (double hz, double at_ms), { Module.page.tone(hz, at_ms); });
// The path is read before the await; the number the promise resolves to becomes the C++ return
// value.
EM_ASYNC_JS(int, pk_append_opening, (const char* path), {
    return await Module.page.appendOpening(UTF8ToString(path));
});
EM_ASYNC_JS(int, pk_append_closed, (const char* path), {
    return await Module.page.appendClosed(UTF8ToString(path));
});
EM_JS(void, pk_record_kept, (const char* text), { Module.page.recordKept(UTF8ToString(text)); });
// A null pointer arrives as 0 and is passed on as null, since UTF8ToString(0) would give an empty
// string.
EM_JS(void, pk_game_ended, (int status, const char* internal_error, const char* parting), {
    Module.page.gameEnded(status, internal_error ? UTF8ToString(internal_error) : null,
                          parting ? UTF8ToString(parting) : null);
});
// clang-format on

namespace web::page {

void present(const std::uint8_t* cells, int columns, int cursor_column, int cursor_row, const char* rows_utf8,
             const char* readable_utf8) {
    // The byte count is the full picture's whatever `columns` is, and the page gets a view of
    // `cells`, not a copy.
    pk_present(cells, picture_bytes, columns, cursor_column, cursor_row, rows_utf8, readable_utf8);
}
void bell() { pk_bell(); }
int take_keys(std::uint8_t* codes, int capacity) { return pk_take_keys(codes, capacity); }
bool take_break() { return pk_take_break() != 0; }
bool has_input() { return pk_has_input() != 0; }
void wait_for_input(double ms) { pk_wait_for_input(ms); }
// Fractions are kept: WebClock::now turns 1.5 ms into 1500000.
double now_ms() { return pk_now_ms(); }
void time_of_day(int* hour_minute_second_hundredths) { pk_time_of_day(hour_minute_second_hundredths); }
void tone(double hz, double at_ms) { pk_tone(hz, at_ms); }
// WebFileStore::open throws any nonzero result as a FileError.
int append_opening(const char* path) { return pk_append_opening(path); }
// A nonzero result makes WebFile::close return false.
int append_closed(const char* path) { return pk_append_closed(path); }
void record_kept(const char* text) { pk_record_kept(text); }
void game_ended(int status, const char* internal_error, const char* parting) {
    pk_game_ended(status, internal_error, parting);
}

}  // namespace web::page
