// KeyInput: the keys typed on the terminal. Input is read in blocks straight from the terminal
// (curses would read a byte at a time), only what is there; each complete key sequence is one
// key or none, and one that has begun is given up on after the escape delay. Keys wait here until
// the picture can be seen; a Ctrl-Break waits to be taken.
#pragma once

#include <optional>
#include <vector>

#include "console/console.hpp"
#include "terminal/keys/terminal_keys.hpp"
#include "terminal/session/terminal_session.hpp"

namespace terminal {

using console::Instant;
using console::KeyQueue;

class KeyInput {
public:
    explicit KeyInput(const TerminalSession& session);

    // Reads what the terminal has sent by `now`; returns how many times Ctrl-Z was typed in it.
    // Ends the program when the terminal is gone or a signal asks for the end.
    int read(TerminalSession& session, Instant now);
    // Whether the terminal is due to be read again at `now`: while keys wait in the game's queue,
    // at most every millisecond, since one more key typed within it might as well come later.
    bool due(Instant now, bool keys_waiting) const;

    // A Ctrl-Break (Ctrl-C, or SIGINT) to be taken.
    void add_break() { break_pending_ = true; }
    bool take_break();
    bool break_pending() const { return break_pending_; }

    bool has_keys() const { return !pending_.empty(); }
    void move_keys(KeyQueue& keys);

    // While a key sequence has begun: when it is given up on.
    std::optional<Instant> sequence_deadline() const;

private:
    void act_on(const KeyMeaning& key, int& suspends);

    KeyReader reader_;
    Instant sequence_begun_ = 0;  // when the reader began to hold a key sequence
    Instant last_read_ = 0;
    std::vector<char> block_;
    std::vector<KeyMeaning> keys_read_;
    KeyQueue pending_;
    bool break_pending_ = false;
};

}  // namespace terminal
