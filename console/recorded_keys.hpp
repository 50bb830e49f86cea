// RecordedKeys: the keys of a record at a byte or two each, however many there are. The key bytes
// stand in one string, the Ctrl-Breaks by their places among them, and the moments as runs: how
// far on from the run before, and how many keys were taken then, each a variable-length number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace console {

// Milliseconds on the game's clock: the pauses at their length and the key waits as long as they
// took, from the start of the program.
using GameMs = std::int64_t;

struct RecordedKey {
    GameMs at_ms = 0;
    std::optional<Byte> key;  // empty: Ctrl-Break

    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

class RecordedKeys {
public:
    RecordedKeys() = default;
    RecordedKeys(std::initializer_list<RecordedKey> keys);

    // A key taken after the others; one of an earlier moment is taken as at the last one, since
    // the moments of a game never go back.
    void push_back(RecordedKey key);
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // Room for `keys` keys, so that a list of millions grows without copies of itself.
    void reserve(std::size_t keys) { bytes_.reserve(keys); }

    // The keys in order, each made as it is reached.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RecordedKey;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RecordedKey;

        const_iterator() = default;
        RecordedKey operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        friend class RecordedKeys;
        const_iterator(const RecordedKeys& keys, std::size_t index);
        void enter_run();

        const RecordedKeys* keys_ = nullptr;
        std::size_t index_ = 0;
        std::size_t run_read_ = 0;     // where the next run begins in runs_
        std::size_t left_in_run_ = 0;  // keys of this run from this one on
        std::size_t next_break_ = 0;   // the first Ctrl-Break at or after this key
        GameMs at_ = 0;
    };

    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

    friend bool operator==(const RecordedKeys&, const RecordedKeys&) = default;

private:
    void close_run();

    std::string bytes_;                // each key's byte; 0 at a Ctrl-Break
    std::vector<std::size_t> breaks_;  // the places of the Ctrl-Breaks among the keys, in order
    std::string runs_;                 // the runs before the open one: gap and count, each a LEB128
    GameMs closed_at_ = 0;             // the moment of the last run in runs_
    GameMs open_at_ = 0;               // the moment of the run still being added to
    std::size_t open_count_ = 0;
};

}  // namespace console
