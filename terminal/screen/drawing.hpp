// Drawing: what the terminal shows of the game's screen. The last picture presented, sent as the
// bytes from what the terminal shows to it (the Painter); blinking cells by the program itself,
// at the VGA rate; the too-small message while the terminal cannot hold the screen; and at the
// end the last picture once more, for the terminal's ordinary output.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"
#include "terminal/screen/painter.hpp"

namespace terminal {

using console::Instant;
using console::Screen;

class Drawing {
public:
    // Blinking is timed from `epoch`.
    Drawing(PaintedTerminal terminal, Instant epoch);

    // The bytes that show `screen` in a terminal of `columns` x `rows` at `now`; empty when the
    // terminal shows it so already.
    std::string present(const Screen& screen, Instant now, int columns, int rows);
    // The bytes that show the last picture again, all of it once forget() was called: after a
    // blink edge, a resize or a stop. Empty before the first picture.
    std::string again(Instant now, int columns, int rows);
    // What the terminal shows is not known (a resize, a stop, another program drew on it).
    void forget();

    bool has_shown() const { return have_shown_; }
    // Whether the blinking cells shown are due to change phase at `now`.
    bool blink_due(Instant now) const;
    // The next blink edge after `now`, while blinking cells are shown; none otherwise.
    std::optional<Instant> next_blink_edge(Instant now) const;

    // What leaves the terminal clear as the session ends: without an alternate screen (GNU
    // screen's default) the picture would stay above the last picture printed below it.
    std::string leaving() const;
    // The last picture, up to the cursor's row, for the ordinary output where it stays above the
    // shell's prompt; empty before the first picture.
    std::string last_picture() const;

private:
    bool blink_phase(Instant now) const;
    std::string draw(Instant now, int columns, int rows);

    PaintedTerminal terminal_;
    Painter painter_;
    Instant blink_epoch_;
    Screen shown_;  // the last picture presented
    bool have_shown_ = false;
    bool repaint_ = true;  // the terminal's content is unknown: draw it all again
    bool shown_blinks_ = false;
    bool blink_phase_shown_ = true;
};

}  // namespace terminal
