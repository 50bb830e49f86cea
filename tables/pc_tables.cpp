// pc_tables: the PC's constants from the game's own tables, for what is not C++: as JSON for the
// Python tests and benchmarks (`pc_tables json OUT`), as an ES module for the page
// (`pc_tables module OUT`). Built and run by the build, so that no table is typed twice.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/palette.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "console/typed_key.hpp"
#include "title/logo_order.hpp"
#include "title/title_tune.hpp"
#ifndef __EMSCRIPTEN__
#include "terminal/session/terminal_environment.hpp"
#endif

namespace {

using Fields = std::vector<std::pair<std::string_view, std::string>>;

std::string object(const Fields& fields) {
    std::string text = "{";
    for (const auto& [name, value] : fields) {
        text += (text.size() > 1 ? ", \"" : "\"") + std::string(name) + "\": " + value;
    }
    return text + "}";
}

std::string list(const std::vector<std::string>& items) {
    std::string text = "[";
    for (const std::string& item : items) {
        text += (text.size() > 1 ? ", " : "") + item;
    }
    return text + "]";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string palette() {
    std::vector<std::string> colours;
    for (const console::Rgb& c : console::pc_palette) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
        colours.push_back(quoted(hex));
    }
    return list(colours);
}

std::string keys() {
    namespace key = console::key;
    return object({{"backspace", std::to_string(key::backspace)},
                   {"tab", std::to_string(key::tab)},
                   {"enter", std::to_string(key::enter)},
                   {"escape", std::to_string(key::escape)}});
}

std::string key_numbers() {
    return object({{"none", std::to_string(console::no_key_number)},
                   {"ctrl_break", std::to_string(console::ctrl_break_key_number)},
                   {"extended", std::to_string(console::extended_key_number)}});
}

std::string scan_codes() {
    namespace scan = console::scan;
    Fields fields = {
        {"home", std::to_string(scan::home)},       {"up", std::to_string(scan::up)},
        {"page_up", std::to_string(scan::page_up)}, {"left", std::to_string(scan::left)},
        {"right", std::to_string(scan::right)},     {"end", std::to_string(scan::end)},
        {"down", std::to_string(scan::down)},       {"page_down", std::to_string(scan::page_down)},
        {"insert", std::to_string(scan::insert)},   {"del", std::to_string(scan::del)},
        {"f11", std::to_string(scan::f11)},         {"f12", std::to_string(scan::f12)}};
    static constexpr std::string_view function_keys[] = {"f1", "f2", "f3", "f4", "f5",
                                                         "f6", "f7", "f8", "f9", "f10"};
    for (int i = 0; i < 10; ++i) {
        fields.emplace_back(function_keys[i], std::to_string(scan::f1 + i));
    }
    return object(fields);
}

std::string status() {
    return object({{"ctrl_break", std::to_string(console::ctrl_break_status)},
                   {"internal_error", std::to_string(console::internal_error_status)},
                   {"out_of_step", std::to_string(console::out_of_step_status)},
                   {"disk_write_error", std::to_string(console::runtime_error_code::disk_write_error)}});
}

std::string screen() {
    return object({{"rows", std::to_string(console::screen_rows)},
                   {"max_columns", std::to_string(console::max_columns)}});
}

std::string speaker() {
    return object({{"pit_clock_hz", std::to_string(console::pit_clock_hz)},
                   {"lowest_tone_hz", std::to_string(console::lowest_tone_hz)}});
}

// The frame rate as a decimal number of hertz, with its three places of millihertz.
std::string blink() {
    char hz[16];
    std::snprintf(hz, sizeof hz, "%d.%03d", console::vga_frame_millihertz / 1000,
                  console::vga_frame_millihertz % 1000);
    return object({{"frame_hz", hz},
                   {"text_frames", std::to_string(console::text_blink_frames)},
                   {"cursor_frames", std::to_string(console::cursor_blink_frames)}});
}

std::string title_tune() {
    std::vector<std::string> notes;
    notes.reserve(title::title_tune_notes.size());
    for (const title::Note& note : title::title_tune_notes) {
        notes.push_back(list({std::to_string(note.hz), std::to_string(note.ms)}));
    }
    return list(notes);
}

std::string splash_pauses() {
    std::vector<std::string> pauses;
    for (const title::LogoStep& step : title::logo_order) {
        if (step.pause_ms > 0) {
            pauses.push_back(std::to_string(step.pause_ms));
        }
    }
    return list(pauses);
}

#ifndef __EMSCRIPTEN__
// The variables that the terminal edition reads of its terminal (the page has none).
std::string terminal_environment() {
    std::vector<std::string> names;
    names.reserve(terminal::terminal_environment.size());
    for (const terminal::EnvironmentVariable& variable : terminal::terminal_environment) {
        names.push_back(quoted(variable.name));
    }
    return list(names);
}
#endif

// Every table, by the name that the JSON gives it; the module exports each in capitals.
Fields tables() {
    Fields fields = {{"palette", palette()},
                     {"keys", keys()},
                     {"scan_codes", scan_codes()},
                     {"key_numbers", key_numbers()},
                     {"status", status()},
                     {"screen", screen()},
                     {"speaker", speaker()},
                     {"blink", blink()},
                     {"file_folder", quoted(console::browser_file_folder)},
                     {"title_tune", title_tune()},
                     {"splash_pauses_ms", splash_pauses()},
                     {"largest_record_bytes", std::to_string(console::largest_record_bytes)}};
#ifndef __EMSCRIPTEN__
    fields.emplace_back("terminal_environment", terminal_environment());
#endif
    return fields;
}

std::string module_text() {
    std::string text = "// Generated by pc_tables from the game's own tables: do not edit.\n";
    for (const auto& [name, value] : tables()) {
        std::string upper(name);
        for (char& ch : upper) {
            ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        }
        text.append("export const ").append(upper).append(" = ").append(value).append(";\n");
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view form = argc == 3 ? argv[1] : "";
    if (form != "json" && form != "module") {
        std::fputs("usage: pc_tables json|module OUT\n", stderr);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << (form == "json" ? object(tables()) + "\n" : module_text());
    out.close();
    return out ? 0 : 1;
}
