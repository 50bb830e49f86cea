// The PC palette on each kind of terminal: the colour choice from what the terminal says of
// itself, and the SGR forms that every terminal reads.
#include "terminal/palette.hpp"

#include <gtest/gtest.h>

#include <string>

namespace terminal {

void PrintTo(const ColourChoice& choice, std::ostream* out);  // for gtest's messages
void PrintTo(const ColourChoice& choice, std::ostream* out) {
    *out << "depth " << static_cast<int>(choice.depth) << (choice.set_palette ? ", palette set" : "")
         << (choice.through_screen ? " through screen" : "");
}

namespace {

TEST(Palette, TerminalKindComesFromTermAndTerminfo) {
    struct Case {
        const char* term;
        int colours;
        ColourDepth depth;
    };
    // clang-format off
    for (const Case& c : {Case{"xterm-256color", 256,     ColourDepth::xterm256},
                          Case{"xterm-direct",   1 << 24, ColourDepth::direct},
                          Case{"xterm-16color",  16,      ColourDepth::ansi16},
                          Case{"xterm",          8,       ColourDepth::ansi8},
                          Case{"linux",          8,       ColourDepth::ansi8},
                          Case{"vt100",          0,       ColourDepth::none},
                          Case{"dumb",           8,       ColourDepth::none},
                          Case{"",               256,     ColourDepth::none}}) {
        // clang-format on
        EXPECT_EQ(colour_depth(c.term, c.colours), c.depth) << c.term;
    }
}

TEST(Palette, EachTerminalGetsWhatItSaysItShowsAndThePcPaletteWhereItSaysNothing) {
    using enum ColourDepth;
    struct Case {
        const char* terminal;
        TerminalEnvironment environment;
        int entry_colours;  // of TERM's terminfo entry
        ColourChoice choice;
    };
    // clang-format off
    const Case cases[] = {
        // terminal                      environment                                                  entry    depth  palette screen
        {"xterm",                        {.term = "xterm", .xterm_version = "XTerm(379)"},             8,       {xterm256, false, false}},
        {"xterm over ssh",               {.term = "xterm"},                                            8,       {ansi8,    true,  false}},
        {"kitty",                        {.term = "xterm-kitty", .colorterm = "truecolor",
                                          .kitty_window_id = "1"},                                     256,     {direct,   false, false}},
        {"kitty over ssh",               {.term = "xterm-kitty"},                                      256,     {direct,   false, false}},
        {"alacritty",                    {.term = "alacritty", .colorterm = "truecolor"},              256,     {direct,   false, false}},
        {"rxvt-unicode",                 {.term = "rxvt-unicode-256color"},                            256,     {xterm256, false, false}},
        {"st",                           {.term = "st-256color"},                                      256,     {xterm256, false, false}},
        {"mlterm",                       {.term = "mlterm", .mlterm = "3.9.3"},                         8,       {xterm256, false, false}},
        {"mlterm over ssh",              {.term = "mlterm"},                                           8,       {ansi8,    true,  false}},
        {"konsole",                      {.term = "xterm-256color", .konsole_version = "221203"},       256,     {direct,   false, false}},
        {"gnome-terminal",               {.term = "xterm-256color", .colorterm = "truecolor",
                                          .vte_version = "7006"},                                      256,     {direct,   false, false}},
        {"an old VTE",                   {.term = "xterm", .vte_version = "3405"},                      8,       {xterm256, false, false}},
        {"qterminal",                    {.term = "xterm-256color"},                                   256,     {xterm256, false, false}},
        {"Windows Terminal",             {.term = "xterm-256color", .wt_session = "ab-12"},             256,     {direct,   false, false}},
        {"iTerm2",                       {.term = "xterm-256color", .term_program = "iTerm.app"},       256,     {direct,   false, false}},
        {"Apple's Terminal",             {.term = "xterm", .term_program = "Apple_Terminal"},           8,       {xterm256, false, false}},
        {"a 16-colour xterm entry",      {.term = "xterm-16color"},                                    16,      {ansi16,   true,  false}},
        {"tmux",                         {.term = "screen", .tmux = "/tmp/tmux-0/default,1,0"},         8,       {xterm256, false, false}},
        {"tmux with its own entry",      {.term = "tmux-256color", .colorterm = "truecolor"},           256,     {xterm256, false, false}},
        {"screen in xterm",              {.term = "screen", .xterm_version = "XTerm(379)",
                                          .sty = "123.pts-0.host"},                                    8,       {ansi8,    true,  true}},
        {"screen with 256 colours",      {.term = "screen-256color", .sty = "123.pts-0.host"},          256,     {xterm256, false, false}},
        {"the Linux console",            {.term = "linux"},                                            8,       {ansi8,    false, false}},
        {"a vt100",                      {.term = "vt100", .colorterm = "truecolor"},                   0,       {none,     false, false}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(choose_colours(c.environment, c.entry_colours), c.choice) << c.terminal;
    }
}

TEST(Palette, EachPcColourInTheFormsEveryTerminalReads) {
    // PC colour: direct foreground, xterm-256 foreground, 16-colour fg/bg, 8-colour fg (bold)
    struct Row {
        const char* direct;
        const char* xterm256;
        const char* ansi16_foreground;
        const char* ansi16_background;
        const char* ansi8;
    };
    // clang-format off
    const std::array<Row, 16> expected = {{
        {"38;2;0;0;0",       "38;5;16",  "30", "40",  "30"}, {"38;2;0;0;170",     "38;5;19",  "34", "44",  "34"},
        {"38;2;0;170;0",     "38;5;34",  "32", "42",  "32"}, {"38;2;0;170;170",   "38;5;37",  "36", "46",  "36"},
        {"38;2;170;0;0",     "38;5;124", "31", "41",  "31"}, {"38;2;170;0;170",   "38;5;127", "35", "45",  "35"},
        {"38;2;170;85;0",    "38;5;130", "33", "43",  "33"}, {"38;2;170;170;170", "38;5;248", "37", "47",  "37"},
        {"38;2;85;85;85",    "38;5;240", "90", "100", "30"}, {"38;2;85;85;255",   "38;5;63",  "94", "104", "34"},
        {"38;2;85;255;85",   "38;5;83",  "92", "102", "32"}, {"38;2;85;255;255",  "38;5;87",  "96", "106", "36"},
        {"38;2;255;85;85",   "38;5;203", "91", "101", "31"}, {"38;2;255;85;255",  "38;5;207", "95", "105", "35"},
        {"38;2;255;255;85",  "38;5;227", "93", "103", "33"}, {"38;2;255;255;255", "38;5;231", "97", "107", "37"},
    }};
    // clang-format on
    for (int pc = 0; pc < 16; ++pc) {
        const Row& row = expected[static_cast<std::size_t>(pc)];
        EXPECT_EQ(colour_parameters(ColourDepth::direct, pc, false), row.direct) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::xterm256, pc, false), row.xterm256) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi16, pc, false), row.ansi16_foreground) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi16, pc, true), row.ansi16_background) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi8, pc, false), row.ansi8) << pc;
        EXPECT_EQ(needs_bold(ColourDepth::ansi8, pc), pc >= 8) << pc;
        EXPECT_FALSE(needs_bold(ColourDepth::ansi16, pc)) << pc;
    }
    EXPECT_EQ(colour_parameters(ColourDepth::direct, 6, true), "48;2;170;85;0");
    EXPECT_EQ(colour_parameters(ColourDepth::xterm256, 6, true), "48;5;130");
    EXPECT_EQ(colour_parameters(ColourDepth::xterm256, own_colour, true), "49");
    EXPECT_EQ(colour_parameters(ColourDepth::none, 14, false), "39");
    // bright backgrounds only where the terminal has sixteen colours or more
    EXPECT_TRUE(shows_background(ColourDepth::ansi16, 14));
    EXPECT_FALSE(shows_background(ColourDepth::ansi8, 14));
    EXPECT_TRUE(shows_background(ColourDepth::ansi8, 6));
    EXPECT_FALSE(shows_background(ColourDepth::none, 0));
}

TEST(Palette, ThePaletteIsSetToThePcsAndGivenBackThroughScreenToo) {
    const ColourChoice plain{ColourDepth::ansi8, true, false};
    const std::string set = palette_setting(plain);
    EXPECT_TRUE(set.starts_with("\x1b]4;0;rgb:00/00/00;1;rgb:aa/00/00;2;rgb:00/aa/00;3;rgb:aa/55/00;"))
        << set;
    EXPECT_TRUE(set.ends_with(";14;rgb:55/ff/ff;15;rgb:ff/ff/ff\a")) << set;
    EXPECT_EQ(palette_giving_back(plain), "\x1b]104\a");
    const ColourChoice in_screen{ColourDepth::ansi8, true, true};
    EXPECT_EQ(palette_setting(in_screen), "\x1bP" + set + "\x1b\\");
    EXPECT_EQ(palette_giving_back(in_screen), "\x1bP\x1b]104\a\x1b\\");
    EXPECT_EQ(palette_setting({ColourDepth::xterm256, false, false}), "");
    EXPECT_EQ(palette_giving_back({ColourDepth::xterm256, false, false}), "");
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

}  // namespace
}  // namespace terminal
