// Terminal: the real display and keyboard. The terminal is taken over and given back by its
// session (TerminalSession), the pictures drawn by the program itself (Drawing) and the keys read
// in blocks (KeyInput); the terminal is brought up to date whenever the program blocks; waits
// sleep in ppoll on the input, a self-pipe for signals and the next deadline (the caller's, the
// next blink edge while blinking cells are shown, or the end of a key sequence's delay).
#pragma once

#include <memory>

#include "console/console.hpp"

namespace terminal {

using console::Clock;
using console::Display;
using console::Instant;
using console::KeyQueue;
using console::ProgramExit;
using console::Screen;

class Terminal final : public Display {
public:
    // Takes over the terminal on standard input and output, which must both be terminals. Times
    // (deadlines, blinking) are those of `clock`, which must be monotonic in real time.
    explicit Terminal(Clock& clock);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    // Gives the terminal back as found and prints the last picture into its ordinary output, up
    // to the cursor's row, in its colours; after a hangup only the settings are put back.
    ~Terminal() override;

    void present(const Screen& screen) override;
    void bell() override;
    void collect(KeyQueue& keys) override;
    // Throws ProgramExit{128 + signal, signal} once SIGTERM, SIGHUP or SIGQUIT has arrived.
    void wait(KeyQueue& keys, Instant deadline) override;
    bool take_break() override;
    // Throws ProgramExit{128 + signal, signal} once SIGTERM, SIGHUP or SIGQUIT has arrived.
    void end_if_asked() override;
    Instant held_time() override;

private:
    struct Parts;  // the session, the drawing and the keys
    std::unique_ptr<Parts> parts_;
};

}  // namespace terminal
