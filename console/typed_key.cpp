// The key that a typed character gives.
#include "console/typed_key.hpp"

#include "console/keyboard.hpp"

namespace console {

namespace {
constexpr char32_t ctrl_at = 0;  // Ctrl-Space or Ctrl-@
constexpr char32_t ctrl_c = 3;
constexpr char32_t ctrl_z = 26;
constexpr char32_t delete_char = 127;
constexpr char32_t first_non_ascii = 0x80;
// The PC keyboard sends Ctrl-@ as this extended key.
constexpr Byte ctrl_at_scan_code = 3;
}  // namespace

KeyMeaning key_from_character(char32_t c) {
    if (c == ctrl_at) {
        // A plain 0 would announce an extended key and swallow the next one as its scan code.
        return {KeyMeaning::Kind::extended, ctrl_at_scan_code};
    }
    if (c == ctrl_c) {
        return {KeyMeaning::Kind::ctrl_break, 0};
    }
    if (c == ctrl_z) {
        return {KeyMeaning::Kind::suspend, 0};
    }
    if (c == delete_char) {  // what most terminals send for Backspace
        return {KeyMeaning::Kind::plain, key::backspace};
    }
    const auto b = cp437_from_unicode(c);
    // Better: Pasted symbols are no keys.
    // ♪ is the PC's picture of byte 13, yet typing it is no Enter: only real keys act.
    if (!b || (c >= first_non_ascii && (*b < ' ' || *b == delete_char))) {
        return {};
    }
    return {KeyMeaning::Kind::plain, *b};
}

}  // namespace console
