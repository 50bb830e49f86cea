// The environment variables that the game reads of its terminal, in one table: TERM, and what a
// terminal says of itself beside it, by which the colours are chosen. The game reads them by it;
// the build writes the names for the terminal tests (pc_tables.json), which clear each one that a
// test does not set; a test holds the man page's ENVIRONMENT section to it.
#pragma once

#include <array>
#include <string_view>

#include "terminal/screen/colour_choice.hpp"

namespace terminal {

struct EnvironmentVariable {
    std::string_view name;
    std::string_view TerminalEnvironment::* field;
};

inline constexpr std::array<EnvironmentVariable, 11> terminal_environment = {{
    {"TERM", &TerminalEnvironment::term},
    {"COLORTERM", &TerminalEnvironment::colorterm},
    {"XTERM_VERSION", &TerminalEnvironment::xterm_version},
    {"VTE_VERSION", &TerminalEnvironment::vte_version},
    {"KONSOLE_VERSION", &TerminalEnvironment::konsole_version},
    {"KITTY_WINDOW_ID", &TerminalEnvironment::kitty_window_id},
    {"MLTERM", &TerminalEnvironment::mlterm},
    {"TERM_PROGRAM", &TerminalEnvironment::term_program},
    {"WT_SESSION", &TerminalEnvironment::wt_session},
    {"TMUX", &TerminalEnvironment::tmux},
    {"STY", &TerminalEnvironment::sty},
}};

// The environment by the table, each variable as `variable(name)` finds it (empty when unset).
template <typename Lookup>
TerminalEnvironment read_terminal_environment(Lookup variable) {
    TerminalEnvironment environment;
    for (const EnvironmentVariable& v : terminal_environment) {
        environment.*v.field = variable(v.name);
    }
    return environment;
}

}  // namespace terminal
