// KeyQueue: the type-ahead of PC key codes. A plain key is its CP437 byte; an extended key (an
// arrow, a function key) is the byte 0 followed by its PC scan code.
#pragma once

#include <cstddef>
#include <deque>

#include "console/cp437.hpp"

namespace console {

// The codes of the keys that act in line input.
namespace key {
inline constexpr Byte extended = 0;  // the first code of an extended key; its scan code follows
inline constexpr Byte backspace = 8;
inline constexpr Byte tab = 9;
inline constexpr Byte enter = 13;
inline constexpr Byte escape = 27;
}  // namespace key

// PC scan codes of the extended keys that a terminal can send.
namespace scan {
inline constexpr Byte f1 = 59;
inline constexpr Byte f10 = 68;
inline constexpr Byte home = 71;
inline constexpr Byte up = 72;
inline constexpr Byte page_up = 73;
inline constexpr Byte left = 75;
inline constexpr Byte right = 77;
inline constexpr Byte end = 79;
inline constexpr Byte down = 80;
inline constexpr Byte page_down = 81;
inline constexpr Byte insert = 82;
inline constexpr Byte del = 83;
}  // namespace scan

// Better: A long paste loses no key.
// Unbounded, so that a long paste arrives whole and in order.
class KeyQueue {
public:
    void push(Byte key) { keys_.push_back(key); }
    void push_extended(Byte scan_code) {
        keys_.push_back(0);
        keys_.push_back(scan_code);
    }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // Precondition: not empty.
    Byte pop() {
        const Byte key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void clear() { keys_.clear(); }

private:
    std::deque<Byte> keys_;
};

}  // namespace console
