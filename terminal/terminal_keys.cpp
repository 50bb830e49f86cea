// The key table: terminal keys as PC keys.
#include "terminal/terminal_keys.hpp"

#include <algorithm>
#include <array>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/keyboard.hpp"

namespace terminal {

namespace key = console::key;
namespace scan = console::scan;

using console::Byte;
using console::cp437_from_unicode;

namespace {

constexpr char32_t ctrl_at = 0;  // Ctrl-Space or Ctrl-@
constexpr char32_t ctrl_c = 3;
constexpr char32_t ctrl_z = 26;
constexpr char32_t delete_char = 127;

struct CodeKey {
    int code;  // curses
    KeyMeaning meaning;
};

// clang-format off
constexpr KeyMeaning extended(Byte scan_code) { return {KeyMeaning::Kind::extended, scan_code}; }
constexpr KeyMeaning plain(Byte b) { return {KeyMeaning::Kind::plain, b}; }

// curses key code     PC key
inline constexpr std::array<CodeKey, 25> code_keys = {{
    {KEY_UP,        extended(scan::up)},
    {KEY_DOWN,      extended(scan::down)},
    {KEY_LEFT,      extended(scan::left)},
    {KEY_RIGHT,     extended(scan::right)},
    {KEY_HOME,      extended(scan::home)},
    {KEY_END,       extended(scan::end)},
    {KEY_FIND,      extended(scan::home)},  // where the VT220's Find key is, PC keyboards have Home
    {KEY_SELECT,    extended(scan::end)},   // and End where its Select is
    {KEY_PPAGE,     extended(scan::page_up)},
    {KEY_NPAGE,     extended(scan::page_down)},
    {KEY_IC,        extended(scan::insert)},
    {KEY_DC,        extended(scan::del)},
    {KEY_F(1),      extended(scan::f1)},
    {KEY_F(2),      extended(scan::f1 + 1)},
    {KEY_F(3),      extended(scan::f1 + 2)},
    {KEY_F(4),      extended(scan::f1 + 3)},
    {KEY_F(5),      extended(scan::f1 + 4)},
    {KEY_F(6),      extended(scan::f1 + 5)},
    {KEY_F(7),      extended(scan::f1 + 6)},
    {KEY_F(8),      extended(scan::f1 + 7)},
    {KEY_F(9),      extended(scan::f1 + 8)},
    {KEY_F(10),     extended(scan::f10)},
    {KEY_BACKSPACE, plain(key::backspace)},
    {KEY_ENTER,     plain(key::enter)},
    {KEY_BTAB,      extended(15)},  // Shift-Tab
}};
// clang-format on
static_assert(scan::f1 + 9 == scan::f10);

}  // namespace

KeyMeaning key_from_character(char32_t c) {
    if (c == ctrl_at) {
        // A plain 0 would announce an extended key and swallow the next one as its scan code;
        // the PC keyboard sends Ctrl-@ as the extended key 3.
        return extended(3);
    }
    if (c == ctrl_c) {
        return {KeyMeaning::Kind::ctrl_break, 0};
    }
    if (c == ctrl_z) {
        return {KeyMeaning::Kind::suspend, 0};
    }
    if (c == delete_char) {  // what most terminals send for Backspace
        return plain(key::backspace);
    }
    if (const auto b = cp437_from_unicode(c)) {
        return plain(*b);
    }
    return {};
}

KeyMeaning key_from_code(int code) {
    const auto found =
        std::find_if(code_keys.begin(), code_keys.end(), [code](const CodeKey& k) { return k.code == code; });
    return found == code_keys.end() ? KeyMeaning{} : found->meaning;
}

}  // namespace terminal
