// KeyQueue: the type-ahead of PC key codes. A plain key is its CP437 byte; an extended key (an
// arrow, a function key) is the byte 0 followed by its PC scan code.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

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
inline constexpr Byte f11 = 133;
inline constexpr Byte f12 = 134;
inline constexpr Byte alt_backspace = 14;
inline constexpr Byte shift_tab = 15;
}  // namespace scan

// The keys that a PC keyboard gives other codes with Shift, Ctrl or Alt held, and those codes.
// Shift leaves the cursor keys as they are; of two held, Alt counts before Ctrl, Ctrl before Shift.
enum class ModifiedKey {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12
};

struct ModifiedCodes {
    Byte plain, shift, ctrl, alt;
};

// clang-format off
//                                                  plain  shift  ctrl   alt
inline constexpr std::array<ModifiedCodes, 22> modified_codes = {{
    {scan::up,        scan::up,        141, 152},
    {scan::down,      scan::down,      145, 160},
    {scan::left,      scan::left,      115, 155},
    {scan::right,     scan::right,     116, 157},
    {scan::home,      scan::home,      119, 151},
    {scan::end,       scan::end,       117, 159},
    {scan::page_up,   scan::page_up,   132, 153},
    {scan::page_down, scan::page_down, 118, 161},
    {scan::insert,    scan::insert,    146, 162},
    {scan::del,       scan::del,       147, 163},
    {59,  84,  94, 104}, {60,  85,  95, 105}, {61,  86,  96, 106}, {62,  87,  97, 107},  // F1-F4
    {63,  88,  98, 108}, {64,  89,  99, 109}, {65,  90, 100, 110}, {66,  91, 101, 111},  // F5-F8
    {67,  92, 102, 112}, {68,  93, 103, 113},                                            // F9-F10
    {scan::f11, 135, 137, 139}, {scan::f12, 136, 138, 140},
}};
// clang-format on
static_assert(modified_codes[static_cast<std::size_t>(ModifiedKey::f1)].plain == scan::f1);
static_assert(modified_codes[static_cast<std::size_t>(ModifiedKey::f10)].plain == scan::f10);

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

constexpr Byte modified_code(ModifiedKey key, Modifiers held) {
    const ModifiedCodes& codes = modified_codes[static_cast<std::size_t>(key)];
    return held.alt ? codes.alt : held.ctrl ? codes.ctrl : held.shift ? codes.shift : codes.plain;
}

// The scan code that Alt with a letter, a digit, - or = gives (the BIOS's 0 and the key's scan
// code; Alt with a digit has codes of its own); no code for the other keys.
constexpr std::optional<Byte> alt_code(char c) {
    constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr std::array<Byte, 3> row_starts = {16, 30, 44};
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (std::size_t row = 0; row < row_starts.size(); ++row) {
        if (const auto at = rows[row].find(lower); at != std::string_view::npos) {
            return static_cast<Byte>(row_starts[row] + at);
        }
    }
    constexpr std::string_view digit_row = "1234567890-=";
    if (const auto at = digit_row.find(c); at != std::string_view::npos) {
        return static_cast<Byte>(120 + at);
    }
    return std::nullopt;
}
static_assert(alt_code('q') == 16 && alt_code('M') == 50 && alt_code('1') == 120 && alt_code('=') == 131);
static_assert(!alt_code('[') && !alt_code(' '));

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
