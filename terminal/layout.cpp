// The screen's place in the terminal and the too-small message.
#include "terminal/layout.hpp"

#include <algorithm>

namespace terminal {

// Centres the screen, or the message in its place, by halving the spare cells, an odd one falling
// to the right or below; the message is wrapped first, as its height depends on that.
std::optional<Origin> screen_origin(int terminal_columns, int terminal_rows) {
    if (terminal_columns < shown_columns || terminal_rows < shown_rows) {
        return std::nullopt;
    }
    return Origin{(terminal_columns - shown_columns) / 2, (terminal_rows - shown_rows) / 2};
}

std::vector<MessageLine> too_small_lines(int terminal_columns, int terminal_rows) {
    const std::u32string message = too_small_message;
    // At least 1, so that even at width 0 each word keeps a character.
    const auto width = static_cast<std::size_t>(std::max(terminal_columns, 1));
    std::vector<std::u32string> lines;
    std::u32string line;
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find(U' ', start);
        if (end == std::u32string::npos) {
            end = message.size();
        }
        // The cut part is dropped, not carried over: at width 5 "tarvitaan" becomes "tarvi".
        const std::u32string word = message.substr(start, std::min(end - start, width));
        // The 1 is the joining blank: at width 10, "Pääte on" and "liian" need 8 + 1 + 5 = 14, so
        // a new line starts.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? U"" : U" ") + word;
        start = end + 1;
    }
    lines.push_back(line);

    std::vector<MessageLine> placed;
    // Lines that do not fit are lost from the end.
    const int rows = std::min(static_cast<int>(lines.size()), std::max(terminal_rows, 1));
    const int top = (std::max(terminal_rows, 1) - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        const auto& text = lines[static_cast<std::size_t>(i)];
        placed.push_back({(terminal_columns - static_cast<int>(text.size())) / 2, top + i, text});
    }
    return placed;
}

}  // namespace terminal
