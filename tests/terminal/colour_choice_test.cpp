// The colours each kind of terminal is given, from what it says of itself, and its palette set to
// the PC's and given back.
#include "terminal/screen/colour_choice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace terminal {

// gtest finds this through the namespace of ColourChoice, so it has to stand in terminal itself;
// inside the unnamed namespace below it would not be found.
void PrintTo(const ColourChoice& choice, std::ostream* out);  // for gtest's messages
void PrintTo(const ColourChoice& choice, std::ostream* out) {
    *out << "depth " << static_cast<int>(choice.depth) << (choice.set_palette ? ", palette set" : "")
         << (choice.through_screen ? " through screen" : "");
}

namespace {

// The name can overrule the count: "dumb" claims 8 colours and an empty TERM comes with 256, yet
// both get none. Otherwise the count decides among these entries, from 0 for none up to 1 << 24
// for direct.
TEST(ColourChoice, TerminalKindComesFromTermAndTerminfo) {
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

// What a terminal's own variables say outranks the entry's count: xterm's entry has 8 colours, but
// with its version set it gets xterm256. Over ssh those variables are absent, so the same TERM
// falls back to ansi8, while kitty is still known by its TERM. A multiplexer limits what COLORTERM
// promises: tmux with "truecolor" stays at xterm256. An entry with 0 colours, as for the vt100,
// gives none whatever COLORTERM says.
TEST(ColourChoice, EachTerminalGetsWhatItSaysItShowsAndThePcPaletteWhereItSaysNothing) {
    using enum ColourDepth;
    // One terminal as the program meets it. Fields of the environment that a row leaves out keep
    // their defaults, which stand for variables that are not set, so each row names just what that
    // terminal would export. The choice reads depth, palette set, through screen; the first field
    // is a label for failure messages.
    struct Case {
        const char* terminal;
        TerminalEnvironment environment;
        int entry_colours;  // of TERM's terminfo entry
        ColourChoice choice;
    };
    // clang-format off
    const Case cases[] = {
        // terminal                      environment                                                  entry    depth  palette screen
        {"xterm",                        {.term = "xterm", .xterm_version = "XTerm(379)"},             8,       {xterm256, true,  false}},
        {"xterm over ssh",               {.term = "xterm"},                                            8,       {ansi8,    true,  false}},
        {"kitty",                        {.term = "xterm-kitty", .colorterm = "truecolor",
                                          .kitty_window_id = "1"},                                     256,     {direct,   false, false}},
        {"kitty over ssh",               {.term = "xterm-kitty"},                                      256,     {direct,   false, false}},
        {"alacritty",                    {.term = "alacritty", .colorterm = "truecolor"},              256,     {direct,   false, false}},
        {"rxvt-unicode",                 {.term = "rxvt-unicode-256color"},                            256,     {xterm256, true,  false}},
        {"st",                           {.term = "st-256color"},                                      256,     {xterm256, false, false}},
        {"mlterm",                       {.term = "mlterm", .mlterm = "3.9.3"},                         8,       {xterm256, true,  false}},
        {"mlterm over ssh",              {.term = "mlterm"},                                           8,       {ansi8,    true,  false}},
        {"konsole",                      {.term = "xterm-256color", .konsole_version = "221203"},       256,     {direct,   false, false}},
        {"gnome-terminal",               {.term = "xterm-256color", .colorterm = "truecolor",
                                          .vte_version = "7006"},                                      256,     {direct,   false, false}},
        {"an old VTE",                   {.term = "xterm", .vte_version = "3405"},                      8,       {xterm256, true,  false}},
        {"xterm-256color over ssh",      {.term = "xterm-256color"},                                   256,     {xterm256, true,  false}},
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
        // Both arguments are needed: rows with the same TERM and count still part ways by their
        // variables. "xterm-256color" with 256 colours gives direct under Konsole, but xterm256
        // with the palette set when nothing else is known.
        EXPECT_EQ(choose_colours(c.environment, c.entry_colours), c.choice) << c.terminal;
    }
}

// Once the palette is the PC's, the 16 short colour codes already give the right colours, so even
// an xterm256 choice plays in ansi16. Without a set palette the chosen depth is used as it is.
TEST(ColourChoice, WithThePaletteSetTheShortFormsGoOutAndTheLastPictureKeepsTheTerminalsOwn) {
    using enum ColourDepth;
    // choice                       while playing
    EXPECT_EQ(playing_depth({xterm256, true, false}), ansi16);
    EXPECT_EQ(playing_depth({ansi8, true, false}), ansi16) << "every xterm reads the bright forms";
    // The palette is set here as well, but screen reads the colour codes before the terminal does,
    // so the depth stays at the 8 colours of screen's own entry and is not raised to 16.
    EXPECT_EQ(playing_depth({ansi8, true, true}), ansi8) << "screen stands between";
    EXPECT_EQ(playing_depth({direct, false, false}), direct);
    EXPECT_EQ(playing_depth({xterm256, false, false}), xterm256);
}

// The palette goes out as one OSC 4 sequence of index and colour pairs, 0 to 15, and OSC 104
// resets it. The indexes follow the terminal's order, in which 1 is red (aa/00/00) and 3 is brown
// (aa/55/00), not the PC's own numbering, in which 1 is blue.
TEST(ColourChoice, ThePaletteIsSetToThePcsAndGivenBackThroughScreenToo) {
    const ColourChoice plain{ColourDepth::ansi8, true, false};
    const std::string set = palette_setting(plain);
    EXPECT_TRUE(set.starts_with("\x1b]4;0;rgb:00/00/00;1;rgb:aa/00/00;2;rgb:00/aa/00;3;rgb:aa/55/00;"))
        << set;
    EXPECT_TRUE(set.ends_with(";14;rgb:55/ff/ff;15;rgb:ff/ff/ff\a")) << set;
    EXPECT_EQ(palette_giving_back(plain), "\x1b]104\a");
    const ColourChoice in_screen{ColourDepth::ansi8, true, true};
    EXPECT_EQ(palette_setting(in_screen), "\x1bP" + set + "\x1b\\");
    EXPECT_EQ(palette_giving_back(in_screen), "\x1bP\x1b]104\a\x1b\\");
    // Setting and giving back go by the same flag: where the palette was not set, both strings are
    // empty, and the terminal's own colours are neither changed nor reset.
    EXPECT_EQ(palette_setting({ColourDepth::xterm256, false, false}), "");
    EXPECT_EQ(palette_giving_back({ColourDepth::xterm256, false, false}), "");
}

}  // namespace
}  // namespace terminal
