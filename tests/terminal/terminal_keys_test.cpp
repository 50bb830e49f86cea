// The key table and the key reader: characters and terminal key sequences as PC keys.
#include "terminal/keys/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.hpp"

namespace terminal {
namespace {

namespace key = console::key;
namespace scan = console::scan;
using Kind = KeyMeaning::Kind;

// A terminal whose keys send these sequences, as an xterm in keypad mode does.
KeyReader xterm_reader() {
    // The entry for \x7f has no Esc in front, so the table also covers keys of a single byte. The
    // two entries for \x1bOA differ in meaning: if the later one won, the cases that expect up
    // would get the extended key 1 instead.
    return KeyReader({{"\x1bOA", {Kind::extended, scan::up}},
                      {"\x1b[21~", {Kind::extended, scan::f10}},
                      {"\x1b[2~", {Kind::extended, scan::insert}},
                      {"\x7f", {Kind::plain, key::backspace}},
                      {"\x1b[9~", {Kind::extended, 99}},  // the entry's own meaning counts first
                      {"\x1bOA", {Kind::extended, 1}}});  // taken already: the first counts
}

// Feeds each row's strings in order to a reader, lets the delay pass where the row says so, then
// compares the keys gathered and whether bytes are still held. With "\x1b[2" and then "1~", the
// first read gives no key and is held; the second completes \x1b[21~, which the table gives as
// F10.
TEST(KeyReader, SequencesCharactersAndTheEscapeDelay) {
    const KeyMeaning up{Kind::extended, scan::up};
    // Expected where Esc turns out to be a key by itself: after the delay, before another Esc, or
    // before a control key such as Enter. Before a letter it becomes part of the Alt key instead.
    const KeyMeaning esc{Kind::plain, key::escape};
    const auto plain = [](Byte b) { return KeyMeaning{Kind::plain, b}; };
    // For Alt and a letter the number is the code of the key, not of the character: \x1bq gives 16
    // and \x1bM gives 50, with no Esc key before either.
    const auto extended = [](Byte b) { return KeyMeaning{Kind::extended, b}; };
    struct Case {
        const char* name;
        // Where the bytes are split must not change the keys: "\xc3" and "\xa4" in two reads still
        // give the one key 132.
        std::vector<std::string> feeds;  // one read each
        bool delay_passes;               // the escape delay passes after the last read
        // Compared exactly and in order, so a dropped sequence must add nothing at all, not even
        // an entry of kind none.
        std::vector<KeyMeaning> keys;
        // Tells apart rows whose keys are equally empty: "\x1b[2" is still held before the delay
        // and let go of after it.
        bool holding;  // still, after the last read
    };
    // clang-format off
    const Case cases[] = {
        {"a sequence",                    {"\x1bOA"},                 false, {up}, false},
        {"a sequence across reads",       {"\x1b", "O", "A"},        false, {up}, false},
        {"characters around it",          {"a\x1bOAb"},               false, {plain('a'), up, plain('b')}, false},
        {"Esc alone waits for the delay", {"\x1b"},                   false, {}, true},
        {"Esc alone after the delay",     {"\x1b"},                   true,  {esc}, false},
        {"Alt and a letter",              {"\x1bq\x1bM"},             false, {extended(16), extended(50)}, false},
        {"Alt and a key without a code",  {"\x1b;x"},                 false, {plain('x')}, false},
        {"Esc O alone is Alt-O",          {"\x1bO"},                  true,  {extended(24)}, false},
        {"an unknown SS3 is dropped",     {"\x1bOz!"},                false, {plain('!')}, false},
        {"Esc Esc and a sequence",        {"\x1b\x1b\x1bOA"},         false, {esc, esc, up}, false},
        {"Esc and a control key",         {"\x1b\r"},                 false, {esc, plain(13)}, false},
        {"a sequence begun waits",        {"\x1b[2"},                 false, {}, true},
        {"and is no key after the delay", {"\x1b[2"},                 true,  {}, false},
        {"or goes on to its end",         {"\x1b[2", "1~"},           false, {extended(scan::f10)}, false},
        {"the entry's meaning first",     {"\x1b[9~"},                false, {extended(99)}, false},
        {"a sequence broken off",         {"\x1b[2\x1bOA"},           false, {up}, false},
        {"unknown ones of any length",    {"\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20$y1"}, false, {plain('1')}, false},
        {"bracketed paste marks",         {"\x1b[200~ab\x1b[201~"},   false, {plain('a'), plain('b')}, false},
        {"a mouse report, old form",      {"\x1b[M !!x"},             false, {plain('x')}, false},
        {"a mouse report, SGR form",      {"\x1b[<0;12;5Mx"},         false, {plain('x')}, false},
        {"an OSC to its BEL",             {"a\x1b]0;NAMETITLE\ab"},  false, {plain('a'), plain('b')}, false},
        {"an OSC to its ST across reads", {"\x1b]52;c;", "QQ==\x1b", "\\x"}, false, {plain('x')}, false},
        {"DCS, APC and PM strings",       {"\x1bPq#0;2\x1b\\\x1b_app\x1b\\\x1b^pm\x07z"}, false, {plain('z')}, false},
        {"a string begun waits",          {"\x1b]0;ti"},              false, {}, true},
        {"and is dropped after the delay", {"\x1b]0;ti"},             true,  {}, false},
        {"a string broken off",           {"\x1b]0;t\x1bOA"},          false, {up}, false},
        {"Esc P alone is Alt-P",          {"\x1bP"},                  true,  {extended(25)}, false},
        {"a string past its bound",       {"\x1b]" + std::string(KeyReader::longest_control_string + 1, 'a'), "b"},
                                          false, {plain('b')}, false},
        {"a one-byte sequence",           {"\x7f"},                   false, {plain(key::backspace)}, false},
        {"UTF-8 across reads",            {"\xc3", "\xa4"},           false, {plain(132)}, false},
        {"pasted symbols are dropped",    {"ab\u2192cd\u25d8e\u25cbf\u266arest"}, false,
                                          {plain('a'), plain('b'), plain('c'), plain('d'), plain('e'), plain('f'),
                                           plain('r'), plain('e'), plain('s'), plain('t')}, false},
        {"real control keys act",         {"\r\b\t"},                 false, {plain(13), plain(8), plain(9)}, false},
        {"Ctrl-C and Ctrl-Z",             {"\x03\x1a"},               false, {{Kind::ctrl_break, 0}, {Kind::suspend, 0}}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new reader for each row, because some rows end with bytes still held. The \x1b[2 left
        // by one row would otherwise run into the first bytes of the next.
        KeyReader reader = xterm_reader();
        std::vector<KeyMeaning> keys;
        for (const std::string& bytes : c.feeds) {
            // The same vector goes to each read and to give_up, and is not cleared between them,
            // so the check below covers the whole row.
            reader.feed(bytes, keys);
        }
        // The call stands for the delay running out, so the test needs no clock. What was held
        // decides the result: \x1b becomes Esc, \x1bO becomes Alt-O (24), and \x1b[2 gives no key.
        if (c.delay_passes) {
            reader.give_up(keys);
        }
        EXPECT_EQ(keys, c.keys) << c.name;
        // The keys alone would not show a rest that is wrongly kept, or one given up too early.
        EXPECT_EQ(reader.holding(), c.holding) << c.name;
    }
}

// What the keys of xterm, VTE, rxvt, tmux, PuTTY and the Linux console send, with and without
// modifiers, and the PC's codes for them.
TEST(KeyReader, EscapeSequencesGiveThePcCodes) {
    // One whole sequence and the single key it should give, or none. The rows are fed in one piece
    // and without the delay, so each must be settled by its own last byte.
    struct Case {
        const char* bytes;
        // An int, since -1 and the values from 1000 up lie outside the codes themselves. Keypad 1
        // is written 1000 + '1', which is 1049, and comes back as the plain character 49.
        int code;  // of the extended key; -1: no key; 1000 + c: the plain key c
    };
    // clang-format off
    const Case cases[] = {
        {"\x1b[A", 72},    {"\x1b[B", 80},    {"\x1b[D", 75},    {"\x1b[C", 77},     // cursor keys
        {"\x1bOA", 72},    {"\x1bOD", 75},    {"\x1b[H", 71},    {"\x1b[F", 79},
        {"\x1bOH", 71},    {"\x1bOF", 79},    {"\x1b[1~", 71},   {"\x1b[4~", 79},    // Home, End
        {"\x1b[7~", 71},   {"\x1b[8~", 79},   {"\x1b[5~", 73},   {"\x1b[6~", 81},    // rxvt's; Page Up, Down
        {"\x1b[2~", 82},   {"\x1b[3~", 83},                                          // Insert, Delete
        {"\x1bOP", 59},    {"\x1bOS", 62},    {"\x1b[15~", 63},  {"\x1b[21~", 68},   // F1, F4, F5, F10
        {"\x1b[11~", 59},  {"\x1b[[A", 59},   {"\x1b[[E", 63},                       // VT220's and Linux's F1
        {"\x1b[23~", 133}, {"\x1b[24~", 134},                                        // F11, F12
        {"\x1b[1;5D", 115}, {"\x1b[1;5C", 116}, {"\x1b[1;5A", 141}, {"\x1b[1;5B", 145},  // Ctrl-arrows
        {"\x1b[1;5H", 119}, {"\x1b[1;5F", 117}, {"\x1b[5;5~", 132}, {"\x1b[6;5~", 118},
        {"\x1bOd", 115},   {"\x1bOc", 116},   {"\x1b[3;5~", 147},                    // rxvt's Ctrl-arrows
        {"\x1b[1;2C", 77}, {"\x1b[c", 77},    {"\x1b[1;2A", 72},                     // Shift-arrows are arrows
        {"\x1b[1;3A", 152}, {"\x1b[1;3D", 155}, {"\x1b[1;9C", 157},                  // Alt-, Meta-arrows
        {"\x1b[1;2P", 84}, {"\x1bO2P", 84},   {"\x1b[21;2~", 93}, {"\x1b[23;2~", 135},  // Shift-F
        {"\x1b[1;5P", 94}, {"\x1b[21;5~", 103}, {"\x1b[24;5~", 138}, {"\x1b[11^", 94},  // Ctrl-F
        {"\x1b[1;3P", 104}, {"\x1b[21;3~", 113}, {"\x1b[24;3~", 140},                // Alt-F
        {"\x1b[1;7C", 157}, {"\x1b[2$", 82},  {"\x1b[3^", 147},                      // Ctrl-Alt counts as Alt
        {"\x1b[Z", 15},                                                              // Shift-Tab
        {"\x1bOq", 1000 + '1'}, {"\x1bOu", 1000 + '5'}, {"\x1bOk", 1000 + '+'},      // keypad, application mode
        {"\x1b[200~", -1}, {"\x1b[201~", -1}, {"\x1b[25~", -1}, {"\x1b[1;5X", -1},   // no PC key
        {"\x1b[2;5;7~", -1}, {"\x1b[>1u", -1}, {"\x1b[97;5u", -1}, {"\x1b[I", -1},   // focus, kitty keys
        {"\x1b[?1;2c", -1}, {"\x1b[5;1R", -1}, {"\x1bO5;5C", -1}, {"\x1b[2 q", -1},
    };
    // clang-format on
    KeyReader reader({});
    // One reader with an empty table serves all the rows, so the meanings come from the reader's
    // own knowledge of the sequences and not from entries handed to it.
    for (const Case& c : cases) {
        std::vector<KeyMeaning> keys;
        reader.feed(c.bytes, keys);
        // Stays empty for -1: the sequence must be swallowed whole, and a final letter that came
        // through as a plain key would fail the row.
        std::vector<KeyMeaning> expected;
        // Must be asked before the test for 0 and up, which 1049 would pass too and so be taken
        // for an extended key.
        if (c.code >= 1000) {
            expected.push_back({Kind::plain, static_cast<Byte>(c.code - 1000)});
        } else if (c.code >= 0) {
            expected.push_back({Kind::extended, static_cast<Byte>(c.code)});
        }
        // The + 1 skips the Esc that starts each row, so a failure prints [1;5D as text and sends
        // no control sequence to the terminal.
        EXPECT_EQ(keys, expected) << c.bytes + 1;
        // Also guards the rows that follow: bytes left in the shared reader would be joined to the
        // next sequence.
        EXPECT_FALSE(reader.holding()) << c.bytes + 1;
    }
}

// Looks at the kind alone, not at the code. A failure does not stop the loop, so one run names
// each capability that lacks a meaning.
TEST(KeyReader, EveryTerminfoKeyIsAPcKey) {
    for (const TerminfoKey& k : terminfo_keys) {
        EXPECT_NE(k.meaning.kind, Kind::none) << k.capability;
    }
}

}  // namespace
}  // namespace terminal
