// The tables that every edition shares (tests/editions), through the terminal's paths: each
// character as the terminal sends it in UTF-8, read by the key reader, and each tone as the
// speaker sounds it. The page's test reads the same tables.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "terminal/keys/terminal_keys.hpp"
#include "terminal/sound/tone_queue.hpp"

namespace terminal {
namespace {

// The rows of a table, comment lines left out.
std::vector<std::string> rows(const std::string& name) {
    std::ifstream in(std::string(PALLEROKAMU_EDITION_TABLES) + "/" + name);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            found.push_back(line);
        }
    }
    return found;
}

// The PC codes that the key reader makes of `keys`, in the table's words.
std::string codes_of(const std::vector<KeyMeaning>& keys) {
    std::string text;
    for (const KeyMeaning& key : keys) {
        text += text.empty() ? "" : " ";
        switch (key.kind) {
            case KeyMeaning::Kind::plain:
                text += std::to_string(key.code);
                break;
            case KeyMeaning::Kind::extended:
                text += "0 " + std::to_string(key.code);
                break;
            case KeyMeaning::Kind::ctrl_break:
                text += "break";
                break;
            case KeyMeaning::Kind::suspend:
                text += "suspend";
                break;
            case KeyMeaning::Kind::none:
                break;
        }
    }
    return text.empty() ? "-" : text;
}

TEST(EditionTable, TypedCharactersGiveTheTablesKeys) {
    const std::vector<std::string> table = rows("typed_keys.txt");
    ASSERT_GE(table.size(), 15U);
    for (const std::string& row : table) {
        std::istringstream fields(row);
        std::string point;
        fields >> point;
        std::string expected;
        for (std::string word; fields >> word && (word == "break" || word == "-" ||
                                                  std::isdigit(static_cast<unsigned char>(word[0])) != 0);) {
            expected += (expected.empty() ? "" : " ") + word;
        }
        const auto c = static_cast<char32_t>(std::stoul(point.substr(2), nullptr, 16));
        KeyReader reader({});
        std::vector<KeyMeaning> keys;
        reader.feed(console::utf8_of(c), keys);
        reader.give_up(keys);
        EXPECT_EQ(codes_of(keys), expected) << row;
    }
}

TEST(EditionTable, TonesSoundAtTheTablesFrequencies) {
    const std::vector<std::string> table = rows("tones.txt");
    ASSERT_GE(table.size(), 8U);
    for (const std::string& row : table) {
        std::istringstream fields(row);
        int hz = 0;
        double sounded = 0;
        fields >> hz >> sounded;
        EXPECT_NEAR(speaker_frequency(hz), sounded, 1e-4) << row;
    }
}

}  // namespace
}  // namespace terminal
