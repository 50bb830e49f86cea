// The key table: characters and curses key codes as PC keys.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/keyboard.hpp"
#include "terminal/terminal_keys.hpp"

namespace terminal {
namespace {

namespace key = console::key;
namespace scan = console::scan;
using Kind = KeyMeaning::Kind;

TEST(TerminalKeys, Characters) {
    struct Case {
        char32_t c;
        KeyMeaning meaning;
    };
    // clang-format off
    for (const Case& k : {Case{U'a', {Kind::plain, 'a'}}, Case{U'ä', {Kind::plain, 132}},
                          Case{U'Ä', {Kind::plain, 142}}, Case{U'ö', {Kind::plain, 148}},
                          Case{U'Ö', {Kind::plain, 153}}, Case{U'å', {Kind::plain, 134}},
                          Case{U'Å', {Kind::plain, 143}}, Case{U'█', {Kind::plain, 219}},
                          Case{U'\r', {Kind::plain, 13}}, Case{U'\t', {Kind::plain, 9}},
                          Case{U'\x1b', {Kind::plain, 27}}, Case{U'\x08', {Kind::plain, 8}},
                          Case{U'\x7f', {Kind::plain, 8}}, Case{U'\x03', {Kind::ctrl_break, 0}},
                          Case{U'\x1a', {Kind::suspend, 0}}, Case{U'\0', {Kind::extended, 3}},
                          Case{U'€', {}}, Case{U'漢', {}}}) {
        // clang-format on
        EXPECT_EQ(key_from_character(k.c), k.meaning) << static_cast<int>(k.c);
    }
}

TEST(TerminalKeys, CursesKeyCodes) {
    struct Case {
        int code;
        KeyMeaning meaning;
    };
    // clang-format off
    for (const Case& k : {Case{KEY_UP, {Kind::extended, scan::up}}, Case{KEY_DOWN, {Kind::extended, scan::down}},
                          Case{KEY_LEFT, {Kind::extended, scan::left}},
                          Case{KEY_RIGHT, {Kind::extended, scan::right}},
                          Case{KEY_HOME, {Kind::extended, scan::home}}, Case{KEY_END, {Kind::extended, scan::end}},
                          Case{KEY_FIND, {Kind::extended, scan::home}},
                          Case{KEY_SELECT, {Kind::extended, scan::end}},
                          Case{KEY_PPAGE, {Kind::extended, scan::page_up}},
                          Case{KEY_NPAGE, {Kind::extended, scan::page_down}},
                          Case{KEY_IC, {Kind::extended, scan::insert}}, Case{KEY_DC, {Kind::extended, scan::del}},
                          Case{KEY_F(1), {Kind::extended, 59}}, Case{KEY_F(5), {Kind::extended, 63}},
                          Case{KEY_F(10), {Kind::extended, 68}}, Case{KEY_BACKSPACE, {Kind::plain, 8}},
                          Case{KEY_ENTER, {Kind::plain, 13}}, Case{KEY_F(11), {}}, Case{KEY_MOUSE, {}},
                          Case{KEY_RESIZE, {}}}) {
        // clang-format on
        EXPECT_EQ(key_from_code(k.code), k.meaning) << k.code;
    }
}

}  // namespace
}  // namespace terminal
