// The key table and the key reader: characters and terminal key sequences as PC keys.
#include "terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.hpp"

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

TEST(TerminalKeys, GlyphsOfControlBytesAreNoKeys) {
    // The CP437 pictures of bytes 1-31 and 127, typed or pasted: none acts as the key it pictures.
    for (const char32_t c : {U'♪', U'◘', U'←', U'→', U'○', U'☺', U'▼', U'⌂'}) {
        EXPECT_EQ(key_from_character(c), KeyMeaning{}) << static_cast<int>(c);
    }
}

// A terminal whose keys send these sequences, as an xterm in keypad mode does.
KeyReader xterm_reader() {
    return KeyReader({{"\x1bOA", {Kind::extended, scan::up}},
                      {"\x1b[21~", {Kind::extended, scan::f10}},
                      {"\x1b[2~", {Kind::extended, scan::insert}},
                      {"\x1b[2", {Kind::extended, 99}},  // a prefix of two others, as no entry has
                      {"\x7f", {Kind::plain, key::backspace}},
                      {"\x1bOA", {Kind::extended, 1}}});  // taken already: the first counts
}

TEST(KeyReader, SequencesCharactersAndTheEscapeDelay) {
    const KeyMeaning up{Kind::extended, scan::up};
    const KeyMeaning esc{Kind::plain, key::escape};
    const auto plain = [](Byte b) { return KeyMeaning{Kind::plain, b}; };
    struct Case {
        const char* name;
        std::vector<std::string> feeds;  // one read each
        bool delay_passes;               // the escape delay passes after the last read
        std::vector<KeyMeaning> keys;
    };
    // clang-format off
    const Case cases[] = {
        {"a sequence",                   {"\x1bOA"},                false, {up}},
        {"a sequence across reads",      {"\x1b", "O", "A"},       false, {up}},
        {"characters around it",         {"a\x1bOAb"},              false, {plain('a'), up, plain('b')}},
        {"Esc alone waits for the delay", {"\x1b"},                false, {}},
        {"Esc alone after the delay",    {"\x1b"},                 true,  {esc}},
        {"Esc and a letter",             {"\x1bx"},                false, {esc, plain('x')}},
        {"a broken sequence",            {"\x1bOz"},               false, {esc, plain('O'), plain('z')}},
        {"Esc Esc and a sequence",       {"\x1b\x1b\x1bOA"},        false, {esc, esc, up}},
        {"a complete prefix waits",      {"\x1b[2"},               false, {}},
        {"and counts after the delay",   {"\x1b[2"},               true,  {{Kind::extended, 99}}},
        {"or goes on to a longer one",   {"\x1b[2", "1~"},          false, {{Kind::extended, scan::f10}}},
        {"a one-byte sequence",          {"\x7f"},                 false, {plain(key::backspace)}},
        {"UTF-8 across reads",           {"\xc3", "\xa4"},          false, {plain(132)}},
        {"pasted symbols are dropped",   {"ab\u2192cd\u25d8e\u25cbf\u266arest"}, false,
                                         {plain('a'), plain('b'), plain('c'), plain('d'), plain('e'), plain('f'),
                                          plain('r'), plain('e'), plain('s'), plain('t')}},
        {"real control keys act",        {"\r\b\t"},               false, {plain(13), plain(8), plain(9)}},
        {"Ctrl-C and Ctrl-Z",            {"\x03\x1a"},              false, {{Kind::ctrl_break, 0}, {Kind::suspend, 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        KeyReader reader = xterm_reader();
        std::vector<KeyMeaning> keys;
        for (const std::string& bytes : c.feeds) {
            reader.feed(bytes, keys);
        }
        if (c.delay_passes) {
            reader.give_up(keys);
        }
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(reader.holding(), !c.delay_passes && c.keys.empty() && !c.feeds.empty()) << c.name;
    }
}

TEST(KeyReader, EveryTerminfoKeyAndOtherSequenceIsAPcKey) {
    for (const TerminfoKey& k : terminfo_keys) {
        EXPECT_NE(k.meaning.kind, Kind::none) << k.capability;
    }
    std::vector<KeySequence> others;
    others.reserve(other_key_sequences.size());
    for (const auto& [bytes, meaning] : other_key_sequences) {
        others.push_back({bytes, meaning});
    }
    KeyReader reader(others);
    for (const auto& [bytes, meaning] : other_key_sequences) {
        std::vector<KeyMeaning> keys;
        reader.feed(bytes, keys);
        EXPECT_EQ(keys, std::vector<KeyMeaning>{meaning}) << bytes + 1;
    }
}

}  // namespace
}  // namespace terminal
