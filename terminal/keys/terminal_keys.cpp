// The key table and the key reader: terminal input as PC keys.
#include "terminal/keys/terminal_keys.hpp"

#include <algorithm>

#include "console/keyboard.hpp"

namespace terminal {

namespace key = console::key;
namespace scan = console::scan;

namespace {

constexpr Byte delete_char = 127;  // Alt-Backspace sends Esc and this

constexpr KeyMeaning extended(Byte scan_code) { return {KeyMeaning::Kind::extended, scan_code}; }
constexpr KeyMeaning plain(Byte b) { return {KeyMeaning::Kind::plain, b}; }

}  // namespace

// clang-format off
// terminfo  PC key
const std::array<TerminfoKey, 27> terminfo_keys = {{
    {"kcuu1", extended(scan::up)},
    {"kcud1", extended(scan::down)},
    {"kcub1", extended(scan::left)},
    {"kcuf1", extended(scan::right)},
    {"khome", extended(scan::home)},
    {"kend",  extended(scan::end)},
    {"kfnd",  extended(scan::home)},  // where the VT220's Find key is, PC keyboards have Home
    {"kslt",  extended(scan::end)},   // and End where its Select is
    {"kpp",   extended(scan::page_up)},
    {"knp",   extended(scan::page_down)},
    {"kich1", extended(scan::insert)},
    {"kdch1", extended(scan::del)},
    {"kf1",   extended(scan::f1)},
    {"kf2",   extended(scan::f1 + 1)},
    {"kf3",   extended(scan::f1 + 2)},
    {"kf4",   extended(scan::f1 + 3)},
    {"kf5",   extended(scan::f1 + 4)},
    {"kf6",   extended(scan::f1 + 5)},
    {"kf7",   extended(scan::f1 + 6)},
    {"kf8",   extended(scan::f1 + 7)},
    {"kf9",   extended(scan::f1 + 8)},
    {"kf10",  extended(scan::f10)},
    {"kf11",  extended(scan::f11)},
    {"kf12",  extended(scan::f12)},
    {"kbs",   plain(key::backspace)},
    {"kent",  plain(key::enter)},
    {"kcbt",  extended(scan::shift_tab)},
}};

// clang-format on
static_assert(scan::f1 + 9 == scan::f10);

namespace {

constexpr Byte escape = 0x1b;
constexpr std::size_t longest_kept = 32;  // of a sequence's bytes; a longer one is no key anyway
constexpr int mouse_report_bytes = 3;     // after CSI M: the button, the column, the row

bool parameter_byte(Byte b) { return b >= 0x30 && b <= 0x3f; }
bool intermediate_byte(Byte b) { return b >= 0x20 && b <= 0x2f; }
bool final_byte(Byte b) { return b >= 0x40 && b <= 0x7e; }

using console::ModifiedKey;
using console::Modifiers;

// The keys of CSI n ~ (and rxvt's CSI n $, ^, @) by their number.
std::optional<ModifiedKey> numbered_key(int n) {
    switch (n) {
        case 1:
        case 7:
            return ModifiedKey::home;
        case 2:
            return ModifiedKey::insert;
        case 3:
            return ModifiedKey::del;
        case 4:
        case 8:
            return ModifiedKey::end;
        case 5:
            return ModifiedKey::page_up;
        case 6:
            return ModifiedKey::page_down;
        case 23:
            return ModifiedKey::f11;
        case 24:
            return ModifiedKey::f12;
        default:
            break;
    }
    if (n >= 11 && n <= 15) {
        return static_cast<ModifiedKey>(static_cast<int>(ModifiedKey::f1) + n - 11);
    }
    if (n >= 17 && n <= 21) {
        return static_cast<ModifiedKey>(static_cast<int>(ModifiedKey::f6) + n - 17);
    }
    return std::nullopt;
}

// The keys of CSI 1;m X and SS3 X by their final byte.
std::optional<ModifiedKey> lettered_key(char final) {
    switch (final) {
        case 'A':
            return ModifiedKey::up;
        case 'B':
            return ModifiedKey::down;
        case 'C':
            return ModifiedKey::right;
        case 'D':
            return ModifiedKey::left;
        case 'H':
            return ModifiedKey::home;
        case 'F':
            return ModifiedKey::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return static_cast<ModifiedKey>(static_cast<int>(ModifiedKey::f1) + (final - 'P'));
        default:
            return std::nullopt;
    }
}

// xterm's modifier parameter: 1 and the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8 (as Alt).
Modifiers modifiers_of(int parameter) {
    const int bits = std::max(parameter - 1, 0);
    return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// The numbers of a parameter string ("1;5"; an empty one is 0); nullopt for anything else (a
// private marker, a colon).
std::optional<std::vector<int>> numbers_of(std::string_view parameters) {
    std::vector<int> numbers{0};
    for (const char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 10'000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// What the keypad sends in its application mode, as the characters on its keys.
constexpr std::string_view keypad_finals = "pqrstuvwxyjklmnoX";
constexpr std::string_view keypad_characters = "0123456789*+,-./=";

}  // namespace

KeyMeaning key_from_sequence(std::string_view sequence) {
    if (sequence.size() < 3 || static_cast<Byte>(sequence[0]) != escape) {
        return {};
    }
    const bool ss3 = sequence[1] == 'O';
    const char final = sequence.back();
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    if (!ss3 && parameters == "[") {  // the Linux console's F1-F5
        return final >= 'A' && final <= 'E' ? extended(static_cast<Byte>(scan::f1 + (final - 'A')))
                                            : KeyMeaning{};
    }
    const auto numbers = numbers_of(parameters);
    if (!numbers) {
        return {};
    }
    const int first = (*numbers)[0];
    const int second = numbers->size() > 1 ? (*numbers)[1] : 0;
    if (ss3 && parameters.empty()) {
        if (const auto at = keypad_finals.find(final); at != std::string_view::npos) {
            return plain(static_cast<Byte>(keypad_characters[at]));
        }
        if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl and a cursor key
            constexpr std::array<ModifiedKey, 4> arrows = {ModifiedKey::up, ModifiedKey::down,
                                                           ModifiedKey::right, ModifiedKey::left};
            return extended(
                modified_code(arrows[static_cast<std::size_t>(final - 'a')], {false, true, false}));
        }
    }
    if (!ss3 && parameters.empty() && final >= 'a' && final <= 'd') {  // rxvt's Shift and a cursor key
        return key_from_sequence(std::string("\x1b[") + static_cast<char>(final - 'a' + 'A'));
    }
    if (!ss3 && parameters.empty() && final == 'Z') {
        return extended(scan::shift_tab);
    }
    if (const auto key = lettered_key(final)) {
        // CSI X, CSI 1;m X; SS3 X, SS3 m X (older xterms)
        const bool fits = ss3 ? numbers->size() == 1 : (first <= 1 && numbers->size() <= 2);
        if (fits) {
            return extended(modified_code(*key, modifiers_of(ss3 ? first : second)));
        }
        return {};
    }
    if (ss3 || numbers->size() > 2) {
        return {};
    }
    const auto key = numbered_key(first);
    if (!key) {
        return {};
    }
    switch (final) {
        case '~':
            return extended(modified_code(*key, modifiers_of(second)));
        case '$':
            return extended(modified_code(*key, {true, false, false}));
        case '^':
        case '@':
            return extended(modified_code(*key, {final == '@', true, false}));
        default:
            return {};
    }
}

KeyReader::KeyReader(std::vector<KeySequence> sequences, CharacterDecoder characters)
    : characters_(std::move(characters)) {
    for (auto& s : sequences) {
        const bool taken = std::any_of(sequences_.begin(), sequences_.end(),
                                       [&](const KeySequence& k) { return k.bytes == s.bytes; });
        if (!s.bytes.empty() && !taken) {
            sequences_.push_back(std::move(s));
        }
    }
    if (!characters_) {
        characters_ = [utf8 = console::Utf8Decoder()](Byte b) mutable { return utf8.feed(b); };
    }
}

void KeyReader::feed(std::string_view bytes, std::vector<KeyMeaning>& keys) {
    for (const char b : bytes) {
        feed_byte(static_cast<Byte>(b), keys);
    }
}

// Better: Every escape sequence is one key or none.
void KeyReader::feed_byte(Byte b, std::vector<KeyMeaning>& keys) {
    switch (phase_) {
        case Phase::none:
            if (b == escape) {
                phase_ = Phase::escape;
                held_.assign(1, static_cast<char>(b));
            } else {
                character(b, keys);  // the common case: a typed or pasted character
            }
            return;
        case Phase::escape:
            escape_byte(b, keys);
            return;
        case Phase::mouse:
            if (--mouse_bytes_left_ == 0) {
                drop();
            }
            return;
        case Phase::control_string:
        case Phase::string_escape:
            string_byte(b, keys);
            return;
        default:
            sequence_byte(b, keys);
            return;
    }
}

// The byte after an Esc: a sequence's introducer, or a key pressed with Alt.
void KeyReader::escape_byte(Byte b, std::vector<KeyMeaning>& keys) {
    if (b == '[' || b == 'O') {
        phase_ = b == '[' ? Phase::csi : Phase::ss3;
        held_ += static_cast<char>(b);
        return;
    }
    if (b == escape) {
        keys.push_back(plain(key::escape));  // the first was Esc alone; the second begins afresh
        return;
    }
    if (b == ']' || b == 'P' || b == '_' || b == '^') {  // OSC, DCS, APC, PM
        phase_ = Phase::control_string;
        held_ += static_cast<char>(b);
        string_bytes_ = 0;
        return;
    }
    drop();
    if (intermediate_byte(b) || parameter_byte(b) || final_byte(b)) {
        if (const auto code = console::alt_code(static_cast<char>(b))) {
            keys.push_back(extended(*code));
        }
    } else if (b == delete_char) {
        keys.push_back(extended(scan::alt_backspace));
    } else {
        keys.push_back(plain(key::escape));  // Esc, then a control key or a character of its own
        feed_byte(b, keys);
    }
}

void KeyReader::sequence_byte(Byte b, std::vector<KeyMeaning>& keys) {
    const auto hold = [&] {
        if (held_.size() < longest_kept) {
            held_ += static_cast<char>(b);
        } else {
            held_.resize(longest_kept + 1);  // too long for any key: marked so
        }
    };
    const bool csi = phase_ == Phase::csi;
    if (csi && b == '[' && held_.size() == 2) {
        phase_ = Phase::linux_function;
        hold();
    } else if (final_byte(b) || (csi && b == '$' && held_.size() > 2 &&
                                 held_.find_first_not_of("0123456789", 2) == std::string::npos)) {
        // '$' after a number alone is rxvt's Shift with a numbered key: a final byte of its own
        hold();
        complete(keys);
    } else if (parameter_byte(b) && (csi || phase_ == Phase::ss3)) {
        hold();
    } else if (intermediate_byte(b) && (csi || phase_ == Phase::csi_intermediate)) {
        phase_ = Phase::csi_intermediate;
        hold();
    } else {
        // No sequence goes on this way: what was held is no key, and the byte starts afresh.
        drop();
        feed_byte(b, keys);
    }
}

// Better: A pasted or answered control string is dropped whole.
void KeyReader::string_byte(Byte b, std::vector<KeyMeaning>& keys) {
    constexpr Byte bell = 7;
    if (phase_ == Phase::string_escape) {
        drop();
        if (b != '\\') {  // not ST: the string ends there, and the Esc begins a sequence
            feed_byte(escape, keys);
            feed_byte(b, keys);
        }
        return;
    }
    if (b == escape) {
        phase_ = Phase::string_escape;
    } else if (b == bell || ++string_bytes_ > longest_control_string) {
        drop();  // its end, or too long to be a string of any use
    }
}

void KeyReader::complete(std::vector<KeyMeaning>& keys) {
    if (held_ == "\x1b[M") {  // a mouse report, in the oldest form: three bytes follow
        phase_ = Phase::mouse;
        mouse_bytes_left_ = mouse_report_bytes;
        held_.clear();
        return;
    }
    KeyMeaning meaning;
    if (held_.size() <= longest_kept) {
        const auto known = std::find_if(sequences_.begin(), sequences_.end(),
                                        [&](const KeySequence& k) { return k.bytes == held_; });
        meaning = known != sequences_.end() ? known->meaning : key_from_sequence(held_);
    }
    if (meaning.kind != KeyMeaning::Kind::none) {
        keys.push_back(meaning);
    }
    drop();
}

void KeyReader::drop() {
    phase_ = Phase::none;
    held_.clear();
    mouse_bytes_left_ = 0;
    string_bytes_ = 0;
}

void KeyReader::give_up(std::vector<KeyMeaning>& keys) {
    if (phase_ == Phase::escape) {
        keys.push_back(plain(key::escape));
    } else if ((phase_ == Phase::ss3 || phase_ == Phase::control_string) && held_.size() == 2 &&
               string_bytes_ == 0) {
        // Alt-O, Alt-]...: Esc, the introducer and nothing after it
        if (const auto code = console::alt_code(held_[1])) {
            keys.push_back(extended(*code));
        }
    }
    drop();
}

void KeyReader::character(Byte b, std::vector<KeyMeaning>& keys) {
    if (const auto c = characters_(b)) {
        const KeyMeaning meaning = console::key_from_character(*c);
        if (meaning.kind != KeyMeaning::Kind::none) {
            keys.push_back(meaning);
        }
    }
}

}  // namespace terminal
