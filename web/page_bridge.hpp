// The page's side of the browser edition: the few JavaScript calls through which the backends
// reach the canvas, the keys, Web Audio, the clock and the browser's storage. Each is defined in
// page_bridge.cpp and answered by the page's script (page/game.js hands them in as Module.page).
#pragma once

#include <cstdint>

#include "console/screen.hpp"

namespace web::page {

// The picture as the page takes it: every row of the screen, each of max_columns cells of a
// character and its attribute.
inline constexpr int picture_bytes = console::screen_rows * console::max_columns * 2;

// The picture: `cells` is picture_bytes of (character, attribute) pairs, `rows_utf8` the 25 rows as
// text, one line each, and `readable_utf8` the same rows with only what a sighted player reads.
void present(const std::uint8_t* cells, int columns, int cursor_column, int cursor_row, const char* rows_utf8,
             const char* readable_utf8);
void bell();
// Moves up to `capacity` typed key codes into `codes` and returns how many; a Ctrl-Break pressed
// meanwhile is told by take_break.
int take_keys(std::uint8_t* codes, int capacity);
bool take_break();
// True when keys or a Ctrl-Break wait on the page's side.
bool has_input();
// Hands control to the browser until input arrives or `ms` of the page's clock have passed;
// a negative `ms` waits for input alone.
void wait_for_input(double ms);

// The page's monotonic clock in milliseconds (scaled by its speed setting), and the local time of
// day as hour, minute, second, hundredths.
double now_ms();
void time_of_day(int* hour_minute_second_hundredths);

// The speaker's tone from the moment `at_ms` of the page's clock; 0 Hz is silence.
void tone(double hz, double at_ms);

// The stored high-score file: before an append, its latest copy into the folder and the lock
// across tabs; after it, the copy written through and the lock let go. 0 on success, else why
// not, as a runtime error code.
int append_opening(const char* path);
int append_closed(const char* path);

// The record of the game just played, as its file's text (docs/RECORDS.md).
void record_kept(const char* text);

// The game is over with this exit status; the page keeps the last picture and offers a new game.
// `parting`: where a replay parted from its record, in one line; null when it did not.
void game_ended(int status, const char* internal_error, const char* parting);

}  // namespace web::page
