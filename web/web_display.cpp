// The page's screen and keyboard behind the Display interface.
#include "web/web_display.hpp"

#include <algorithm>
#include <utility>

#include "web/page_bridge.hpp"
#include "web/screen_text.hpp"

namespace web {

void WebDisplay::present(const console::Screen& screen) {
    // An empty shown_ equals no screen, so the first picture always goes out.
    if (shown_ == screen) {
        return;  // every pause presents; the page has this picture already
    }
    shown_ = screen;
    rows_.clear();
    readable_rows_.clear();
    auto cell = cells_.begin();
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::max_columns; ++column) {
            // A narrower screen is padded with default cells, so row r always starts at byte (r -
            // 1) * max_columns * 2 and nothing of a wider picture stays behind.
            const console::Cell c = column <= screen.columns() ? screen.cell(column, row) : console::Cell{};
            *cell++ = c.ch;
            *cell++ = c.attribute;
        }
        rows_ += screen.row_utf8(row);
        readable_rows_ += readable_row_utf8(screen, row);
        if (row < console::screen_rows) {
            rows_ += '\n';
            readable_rows_ += '\n';
        }
    }
    page::present(cells_.data(), screen.columns(), screen.cursor_column(), screen.cursor_row(), rows_.c_str(),
                  readable_rows_.c_str());
}

void WebDisplay::bell() { page::bell(); }

void WebDisplay::collect(console::KeyQueue& keys) {
    std::array<std::uint8_t, 64> codes{};
    // With 100 keys waiting, the calls return 64, 36 and then 0, which ends the loop.
    for (int got = 0; (got = page::take_keys(codes.data(), codes.size())) > 0;) {
        std::for_each(codes.begin(), codes.begin() + got, [&keys](std::uint8_t code) { keys.push(code); });
    }
    // The page is asked first, because || would skip the call while a break is already pending
    // here.
    break_pressed_ = page::take_break() || break_pressed_;
}

void WebDisplay::wait(console::KeyQueue& keys, console::Instant deadline) {
    // A pending break cuts short only a wait without a deadline; a timed pause still runs.
    if (!page::has_input() && !(deadline == console::no_deadline && break_pressed_)) {
        // Instants are nanoseconds: 2,500,000 ahead gives 2.5 ms. A deadline already past is
        // raised to 0, since a negative value would wait for input alone.
        const double ms =
            deadline == console::no_deadline
                ? -1.0
                : static_cast<double>(std::max<console::Instant>(deadline - clock_.now(), 0)) / 1e6;
        page::wait_for_input(ms);
    }
    collect(keys);
}

bool WebDisplay::take_break() { return std::exchange(break_pressed_, false); }

}  // namespace web
