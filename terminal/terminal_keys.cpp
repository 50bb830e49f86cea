// The key table and the key reader: terminal input as PC keys.
#include "terminal/terminal_keys.hpp"

#include <algorithm>

#include "console/keyboard.hpp"

namespace terminal {

namespace key = console::key;
namespace scan = console::scan;

using console::cp437_from_unicode;

namespace {

constexpr char32_t ctrl_at = 0;  // Ctrl-Space or Ctrl-@
constexpr char32_t ctrl_c = 3;
constexpr char32_t ctrl_z = 26;
constexpr char32_t delete_char = 127;
constexpr char32_t first_non_ascii = 0x80;

constexpr KeyMeaning extended(Byte scan_code) { return {KeyMeaning::Kind::extended, scan_code}; }
constexpr KeyMeaning plain(Byte b) { return {KeyMeaning::Kind::plain, b}; }

}  // namespace

// clang-format off
// terminfo  PC key
const std::array<TerminfoKey, 25> terminfo_keys = {{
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
    {"kbs",   plain(key::backspace)},
    {"kent",  plain(key::enter)},
    {"kcbt",  extended(15)},  // Shift-Tab
}};

// Better: Typing and pasting never lose a letter.
// sequence    PC key
const std::array<std::pair<const char*, KeyMeaning>, 14> other_key_sequences = {{
    {"\x1b[1~", extended(scan::home)}, {"\x1b[7~", extended(scan::home)}, {"\x1b[H", extended(scan::home)},
    {"\x1bOH",  extended(scan::home)},
    {"\x1b[4~", extended(scan::end)},  {"\x1b[8~", extended(scan::end)},  {"\x1b[F", extended(scan::end)},
    {"\x1bOF",  extended(scan::end)},
    {"\x1b[A",  extended(scan::up)},   {"\x1b[B",  extended(scan::down)},
    {"\x1b[D",  extended(scan::left)}, {"\x1b[C",  extended(scan::right)},
    {"\x1bOA",  extended(scan::up)},   {"\x1bOB",  extended(scan::down)},
}};
// clang-format on
static_assert(scan::f1 + 9 == scan::f10);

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
    const auto b = cp437_from_unicode(c);
    // Better: Pasted symbols are no keys.
    // ♪ is the PC's picture of byte 13, yet typing it is no Enter: only real keys act.
    if (!b || (c >= first_non_ascii && (*b < ' ' || *b == delete_char))) {
        return {};
    }
    return plain(*b);
}

KeyReader::KeyReader(std::vector<KeySequence> sequences) {
    for (auto& s : sequences) {
        const bool taken = std::any_of(sequences_.begin(), sequences_.end(),
                                       [&](const KeySequence& k) { return k.bytes == s.bytes; });
        if (!s.bytes.empty() && !taken) {
            starts_.set(static_cast<Byte>(s.bytes[0]));
            sequences_.push_back(std::move(s));
        }
    }
    std::sort(sequences_.begin(), sequences_.end(),
              [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
}

std::pair<std::size_t, std::size_t> KeyReader::starting_with(std::string_view bytes) const {
    const auto first = std::lower_bound(sequences_.begin(), sequences_.end(), bytes,
                                        [](const KeySequence& k, std::string_view b) { return k.bytes < b; });
    auto last = first;
    while (last != sequences_.end() && std::string_view(last->bytes).substr(0, bytes.size()) == bytes) {
        ++last;
    }
    return {static_cast<std::size_t>(first - sequences_.begin()),
            static_cast<std::size_t>(last - sequences_.begin())};
}

void KeyReader::feed(std::string_view bytes, std::vector<KeyMeaning>& keys) {
    for (const char b : bytes) {
        feed_byte(static_cast<Byte>(b), keys);
    }
}

void KeyReader::feed_byte(Byte b, std::vector<KeyMeaning>& keys) {
    if (held_.empty() && !starts_.test(b)) {
        character(b, keys);  // the common case: a typed or pasted character
        return;
    }
    held_ += static_cast<char>(b);
    const auto [first, last] = starting_with(held_);
    if (first == last) {
        // No sequence goes on this way: the first byte is a key of its own, and the rest starts
        // afresh (it may begin a sequence itself).
        const std::string rest = held_.substr(1);
        character(static_cast<Byte>(held_[0]), keys);
        held_.clear();
        feed(rest, keys);
    } else if (last - first == 1 && sequences_[first].bytes == held_) {
        keys.push_back(sequences_[first].meaning);
        held_.clear();
    }
}

void KeyReader::give_up(std::vector<KeyMeaning>& keys) {
    if (held_.empty()) {
        return;
    }
    const auto [first, last] = starting_with(held_);
    if (first != last && sequences_[first].bytes == held_) {
        keys.push_back(sequences_[first].meaning);  // complete, though a longer one began the same way
        held_.clear();
        return;
    }
    const std::string rest = held_.substr(1);
    character(static_cast<Byte>(held_[0]), keys);
    held_.clear();
    feed(rest, keys);
    give_up(keys);
}

void KeyReader::character(Byte b, std::vector<KeyMeaning>& keys) {
    if (const auto c = characters_.feed(b)) {
        const KeyMeaning meaning = key_from_character(*c);
        if (meaning.kind != KeyMeaning::Kind::none) {
            keys.push_back(meaning);
        }
    }
}

}  // namespace terminal
