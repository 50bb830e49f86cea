// The table of the variables that the game reads of its terminal: each fills its own field, and
// the man page names every one of them.
#include "terminal/session/terminal_environment.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace terminal {
namespace {

TEST(TerminalEnvironment, EachVariableFillsAFieldOfItsOwn) {
    const TerminalEnvironment read = read_terminal_environment([](std::string_view name) { return name; });
    std::set<std::string_view> fields;
    for (const EnvironmentVariable& variable : terminal_environment) {
        EXPECT_EQ(read.*variable.field, variable.name);
        fields.insert(read.*variable.field);
    }
    EXPECT_EQ(fields.size(), terminal_environment.size());
    EXPECT_EQ(read.term, "TERM");
}

TEST(TerminalEnvironment, TheManPageNamesEveryVariable) {
    std::ifstream in(PALLEROKAMU_MAN_PAGE);
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    const auto from = text.find(".SH ENVIRONMENT");
    ASSERT_NE(from, std::string::npos);
    const std::string section = text.substr(from, text.find(".SH ", from + 1) - from);
    for (const EnvironmentVariable& variable : terminal_environment) {
        EXPECT_NE(section.find(variable.name), std::string::npos) << variable.name;
    }
}

}  // namespace
}  // namespace terminal
