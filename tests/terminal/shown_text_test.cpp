// Outside text in a message: nothing of it acts on the terminal, and a long one is cut short.
#include "terminal/screen/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

TEST(ShownText, NoByteActsOnTheTerminalAndALongTextIsCutShort) {
    struct Case {
        std::string outside;
        std::string shown;
    };
    const Case cases[] = {
        {"xterm-256color", "xterm-256color"},
        {"", ""},
        {"\x1b]0;owned\a", "\\x1b]0;owned\\x07"},  // an OSC from the environment
        {"a\\x1b", "a\\\\x1b"},                    // a backslash cannot pass for an escape
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // C1 CSI in UTF-8
        {"ä\x7f", "\\xc3\\xa4\\x7f"},
        {std::string(shown_text_bytes, 'x'), std::string(shown_text_bytes, 'x')},
        {std::string(100'000, 'x'), std::string(shown_text_bytes, 'x') + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_text(c.outside), c.shown) << c.outside.substr(0, 20);
    }
}

}  // namespace
}  // namespace terminal
