// The keys typed on the terminal.
#include "terminal/keys/key_input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "terminal/screen/terminfo.hpp"

namespace terminal {

namespace {

// How long a key sequence that has begun may take to complete before its bytes count as keys
// of their own (Esc alone).
constexpr Instant escape_delay = 25'000'000;
// Input is read in blocks this large, so that a long paste takes few reads.
constexpr std::size_t input_block = 64 * 1024;
// While keys wait in the queue, the terminal is read at most this often.
constexpr Instant input_interval = 1'000'000;

// The key sequences of this terminal as its terminfo entry names them; the reader knows the rest.
KeyReader key_reader(const LocaleCharacters& characters) {
    std::vector<KeySequence> sequences;
    for (const TerminfoKey& k : terminfo_keys) {
        // What the terminal sends is matched as the entry has it: key strings carry no padding.
        const char* bytes = terminfo_capability(k.capability);
        sequences.push_back({bytes != nullptr ? bytes : "", k.meaning});
    }
    return KeyReader(std::move(sequences), characters.decoder());
}

}  // namespace

KeyInput::KeyInput(const TerminalSession& session)
    : reader_(key_reader(session.characters())), block_(input_block) {}

int KeyInput::read(TerminalSession& session, Instant now) {
    last_read_ = now;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        const ssize_t got = ::read(STDIN_FILENO, block_.data(), block_.size());
        if (got < 0 && errno == EINTR) {
            session.end_if_asked();
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            break;
        }
        if (got <= 0) {
            session.lose();
        }
        reader_.feed(std::string_view(block_.data(), static_cast<std::size_t>(got)), keys_read_);
        if (reader_.holding()) {
            sequence_begun_ = now;  // the delay runs from the last byte that came
        }
        if (static_cast<std::size_t>(got) < block_.size()) {
            break;
        }
    }
    if (reader_.holding() && now - sequence_begun_ >= escape_delay) {
        reader_.give_up(keys_read_);
    }
    int suspends = 0;
    for (const KeyMeaning& key : keys_read_) {
        act_on(key, suspends);
    }
    keys_read_.clear();
    return suspends;
}

void KeyInput::act_on(const KeyMeaning& key, int& suspends) {
    switch (key.kind) {
        case KeyMeaning::Kind::plain:
            pending_.push(key.code);
            break;
        case KeyMeaning::Kind::extended:
            pending_.push_extended(key.code);
            break;
        case KeyMeaning::Kind::ctrl_break:
            break_pending_ = true;
            break;
        case KeyMeaning::Kind::suspend:
            ++suspends;
            break;
        case KeyMeaning::Kind::none:
            break;
    }
}

bool KeyInput::due(Instant now, bool keys_waiting) const {
    return !keys_waiting || now - last_read_ >= input_interval;
}

bool KeyInput::take_break() { return std::exchange(break_pending_, false); }

void KeyInput::move_keys(KeyQueue& keys) {
    while (!pending_.empty()) {
        keys.push(pending_.pop());
    }
}

std::optional<Instant> KeyInput::sequence_deadline() const {
    if (!reader_.holding()) {
        return std::nullopt;
    }
    return sequence_begun_ + escape_delay;
}

}  // namespace terminal
