// The PC palette on each kind of terminal, and colour pairs handed out as pictures need them.
#include "terminal/palette.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "terminal/colour_pairs.hpp"

namespace terminal {

void PrintTo(const ColourChoice& choice, std::ostream* out);  // for gtest's messages
void PrintTo(const ColourChoice& choice, std::ostream* out) {
    *out << choice.entry << " at depth " << static_cast<int>(choice.depth);
}

namespace {

TEST(Palette, TerminalKindComesFromTermAndTerminfo) {
    struct Case {
        const char* term;
        int colours, pairs;
        ColourDepth depth;
    };
    // clang-format off
    for (const Case& c : {Case{"xterm-256color", 256, 65536, ColourDepth::xterm256},
                          Case{"xterm-direct", 1 << 24, 65536, ColourDepth::direct},
                          Case{"xterm-16color", 16, 256, ColourDepth::ansi16},
                          Case{"xterm", 8, 64, ColourDepth::ansi8},
                          Case{"linux", 8, 64, ColourDepth::ansi8},
                          Case{"vt100", 0, 0, ColourDepth::none},
                          Case{"dumb", 8, 64, ColourDepth::none},
                          Case{"", 256, 256, ColourDepth::none}}) {
        // clang-format on
        EXPECT_EQ(colour_depth(c.term, c.colours, c.pairs), c.depth) << c.term;
    }
}

TEST(Palette, TheTerminalsOwnWordOnColoursPicksTheEntryThatDrawsThem) {
    // The entries on a system with ncurses-term; "lean" lacks the -direct entries.
    const std::map<std::string, EntryColours> full = {
        {"xterm", {8, 64}},
        {"xterm-256color", {256, 65536}},
        {"xterm-direct", {1 << 24, 65536}},
        {"xterm-16color", {16, 256}},
        {"vte-256color", {256, 65536}},
        {"vte-direct", {1 << 24, 65536}},
        {"linux", {8, 64}},
        {"screen", {8, 64}},
        {"screen-256color", {256, 65536}},
        {"tmux-256color", {256, 65536}},
        {"vt100", {0, 0}},
        {"dumb", {0, 0}},
        {"xterm-mono", {0, 0}},
    };
    const auto lookup = [](const std::map<std::string, EntryColours>& entries) {
        return [&entries](const std::string& name) -> std::optional<EntryColours> {
            const auto found = entries.find(name);
            return found == entries.end() ? std::nullopt : std::optional(found->second);
        };
    };
    std::map<std::string, EntryColours> lean = full;
    lean.erase("xterm-direct");
    lean.erase("vte-direct");

    struct Case {
        TerminalEnvironment environment;  // TERM, COLORTERM, XTERM_VERSION set, TMUX or STY set
        bool lean;
        ColourChoice choice;
    };
    using enum ColourDepth;
    // clang-format off
    const std::array cases = {
        //     TERM               COLORTERM    xterm  tmux      lean    entry               depth
        Case{{"xterm",            "",          false, false},   false, {"xterm",            ansi8}},
        Case{{"xterm",            "",          true,  false},   false, {"xterm-256color",   xterm256}},
        Case{{"xterm",            "truecolor", false, false},   false, {"xterm-direct",     direct}},
        Case{{"xterm",            "24bit",     true,  false},   false, {"xterm-direct",     direct}},
        Case{{"xterm",            "truecolor", false, false},   true,  {"xterm-256color",   xterm256}},
        Case{{"xterm-256color",   "truecolor", false, false},   false, {"xterm-direct",     direct}},
        Case{{"xterm-256color",   "",          true,  false},   false, {"xterm-256color",   xterm256}},
        Case{{"xterm-16color",    "",          true,  false},   false, {"xterm-256color",   xterm256}},
        Case{{"xterm-direct",     "",          true,  false},   false, {"xterm-direct",     direct}},
        Case{{"vte-256color",     "truecolor", false, false},   false, {"vte-direct",       direct}},
        Case{{"vte-256color",     "truecolor", false, false},   true,  {"vte-256color",     xterm256}},
        Case{{"xterm",            "yes",       false, false},   false, {"xterm",            ansi8}},
        Case{{"linux",            "truecolor", false, false},   false, {"linux",            ansi8}},
        Case{{"xterm",            "truecolor", true,  true},    false, {"xterm",            ansi8}},
        Case{{"screen",           "truecolor", true,  false},   false, {"screen",           ansi8}},
        Case{{"screen-256color",  "truecolor", false, false},   false, {"screen-256color",  xterm256}},
        Case{{"tmux-256color",    "truecolor", false, true},    false, {"tmux-256color",    xterm256}},
        Case{{"vt100",            "truecolor", true,  false},   false, {"vt100",            none}},
        Case{{"xterm-mono",       "truecolor", true,  false},   false, {"xterm-mono",       none}},
        Case{{"dumb",             "truecolor", false, false},   false, {"dumb",             none}},
        Case{{"nosuchterm",       "truecolor", true,  false},   false, {"nosuchterm",       none}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(choose_colours(c.environment, lookup(c.lean ? lean : full)), c.choice)
            << c.environment.term << " COLORTERM=" << c.environment.colorterm
            << " xterm=" << c.environment.xterm << " multiplexer=" << c.environment.multiplexer
            << (c.lean ? " (lean)" : "");
    }
}

TEST(Palette, EachPcColourOnEachKindOfTerminal) {
    // PC colour: xterm-256 entry, ANSI colour (16 colours), ANSI colour + bold (8 colours)
    struct Row {
        int xterm256, ansi16, ansi8;
        bool bold;
    };
    // clang-format off
    constexpr std::array<Row, 16> expected = {{
        {16, 0, 0, false},   {19, 4, 4, false},   {34, 2, 2, false},   {37, 6, 6, false},
        {124, 1, 1, false},  {127, 5, 5, false},  {130, 3, 3, false},  {248, 7, 7, false},
        {240, 8, 0, true},   {63, 12, 4, true},   {83, 10, 2, true},   {87, 14, 6, true},
        {203, 9, 1, true},   {207, 13, 5, true},  {227, 11, 3, true},  {231, 15, 7, true},
    }};
    // clang-format on
    for (int pc = 0; pc < 16; ++pc) {
        const Row& row = expected[static_cast<std::size_t>(pc)];
        EXPECT_EQ(terminal_colours(ColourDepth::xterm256, pc, 0), (TerminalColours{row.xterm256, 16, false}))
            << pc;
        EXPECT_EQ(terminal_colours(ColourDepth::ansi16, pc, 0), (TerminalColours{row.ansi16, 0, false}))
            << pc;
        EXPECT_EQ(terminal_colours(ColourDepth::ansi8, pc, 0), (TerminalColours{row.ansi8, 0, row.bold}))
            << pc;
    }
    // blue and black as RGB, not as numbers that terminfo sends as the theme's own colours
    EXPECT_EQ(terminal_colours(ColourDepth::direct, 6, 1), (TerminalColours{0xAA5500, 0x0001AA, false}));
    EXPECT_EQ(terminal_colours(ColourDepth::direct, 0, 0), (TerminalColours{0x000100, 0x000100, false}));
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_GE(terminal_colours(ColourDepth::direct, pc, pc & 7).foreground, 256) << pc;
    }
    EXPECT_EQ(terminal_colours(ColourDepth::none, 14, 1), (TerminalColours{-1, -1, true}));
}

TEST(Palette, NearestXterm256EntryIsNeverAThemeColour) {
    for (const Rgb& c : pc_palette) {
        const int index = nearest_xterm256(c);
        EXPECT_GE(index, 16);
        const Rgb got = xterm256_rgb(index);
        EXPECT_LE(std::abs(got.r - c.r) + std::abs(got.g - c.g) + std::abs(got.b - c.b), 3 * 20);
    }
    EXPECT_EQ(xterm256_rgb(130), (Rgb{0xAF, 0x5F, 0x00}));  // brown stays brown
    EXPECT_EQ(xterm256_rgb(232), (Rgb{8, 8, 8}));
}

TEST(ColourPairs, PairsAreReusedAndHandedOnOnlyWhenTheLastPictureNoLongerNeedsThem) {
    ColourPairs pairs(4);  // pairs 1-3 ours
    const auto a = pairs.pair_for(1, 0);
    const auto b = pairs.pair_for(2, 0);
    const auto c = pairs.pair_for(3, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->fresh && b->fresh && c->fresh);
    EXPECT_EQ((std::set<int>{a->number, b->number, c->number}), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(pairs.pair_for(1, 0)->number, a->number);
    EXPECT_FALSE(pairs.pair_for(1, 0)->fresh);
    EXPECT_FALSE(pairs.pair_for(4, 0)) << "all three in use by this picture";

    pairs.begin_picture();
    EXPECT_EQ(pairs.pair_for(2, 0)->number, b->number);
    EXPECT_EQ(pairs.pair_for(3, 0)->number, c->number);
    const auto d = pairs.pair_for(4, 0);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->fresh);
    EXPECT_EQ(d->number, a->number) << "the one pair the new picture did not use";
    EXPECT_TRUE(pairs.pair_for(1, 0) == std::nullopt);
    EXPECT_FALSE(ColourPairs(1).pair_for(7, 0)) << "pair 0 is the terminal's own";
}

}  // namespace
}  // namespace terminal
