// WebDisplay: the screen, keys and Ctrl-Break of the page. The picture goes to the page's canvas
// and text mirror when it changes; keys come from the page's queue of PC key codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/backend.hpp"
#include "web/page_bridge.hpp"
#include "web/web_clock.hpp"

namespace web {

class WebDisplay final : public console::Display {
public:
    explicit WebDisplay(WebClock& clock) : clock_(clock) {}

    void present(const console::Screen& screen) override;
    void bell() override;
    void collect(console::KeyQueue& keys) override;
    // Hands control to the browser until a key, a Ctrl-Break or the deadline; a wait that runs to
    // its deadline has the clock read that deadline until the next wait.
    void wait(console::KeyQueue& keys, console::Instant deadline) override;
    bool take_break() override;

private:
    WebClock& clock_;
    bool break_pressed_ = false;
    std::optional<console::Screen> shown_;  // the last picture handed to the page
    std::array<std::uint8_t, page::picture_bytes> cells_{};
    std::string rows_;           // every glyph, for a look from the browser's console and tests
    std::string readable_rows_;  // what a sighted player reads, for the text mirror
};

}  // namespace web
