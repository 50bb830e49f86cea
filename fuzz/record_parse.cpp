// The record reader over any text: it answers with a record or with one line naming a line of the
// text, and a record it reads is written back to a text that reads as the same record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "console/game_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&result)) {
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (error->line < 0 || static_cast<std::size_t>(error->line) > lines + 1 ||
            error->message().find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    const auto& record = std::get<console::GameRecord>(result);
    const auto again = console::parse_record(console::record_text(record));
    if (!std::holds_alternative<console::GameRecord>(again) ||
        std::get<console::GameRecord>(again) != record) {
        std::abort();
    }
    return 0;
}
