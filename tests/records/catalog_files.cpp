// The catalog's files, its games replayed, and its scripts played.
#include "catalog_files.hpp"

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/game.hpp"
#include "sim/pictures.hpp"

namespace catalog {

// Reads the bytes unchanged, line ends included; a file that cannot be opened gives an empty text.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Read at the first call and kept to the end of the program, so the reference stays good and each
// game starts from the same bytes.
const std::string& shipped_list() {
    static const std::string list = file_text(PALLEROKAMU_LIST);
    return list;
}

// Throws with the record's name and the parser's message, so callers get a whole record or none.
console::GameRecord catalog_record(const std::string& name) {
    auto result = console::parse_record(file_text(folder / (name + ".record")));
    if (const auto* error = std::get_if<console::RecordError>(&result)) {
        throw std::runtime_error(name + ".record: " + error->message());
    }
    return std::get<console::GameRecord>(std::move(result));
}

namespace {
// The colours and blink of every cell, in one number: the rows of text show the characters.
std::uint64_t colour_digest(const console::Screen& screen) {
    // Each step takes in one attribute and then multiplies, so the order counts: the same colours
    // in other cells give another number. The product wraps at 64 bits, as unsigned arithmetic
    // does.
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            hash = (hash ^ screen.cell(column, row).attribute) * 1099511628211ULL;
        }
    }
    return hash;
}
}  // namespace

// Writes a picture in full the first time it is seen and afterwards only points back to that time,
// which keeps the file short when a screen returns.
std::string screens_file(const std::vector<sim::Snapshot>& snapshots) {
    std::string out;
    std::map<std::string, sim::SimMs> seen;
    for (const sim::Snapshot& shot : snapshots) {
        std::ostringstream head;
        // std::hex stays in force on the stream, so the digest comes last; a number written after
        // it would come out in hex too.
        head << shot.screen.columns() << " columns, cursor " << shot.screen.cursor_column() << ","
             << shot.screen.cursor_row() << ", colours " << std::hex << colour_digest(shot.screen);
        std::string rows;
        for (int row = 1; row <= console::screen_rows; ++row) {
            rows += sim::row_text(shot.screen, row) + "\n";
        }
        // The key is the whole text, head included, so a cursor that has moved makes a new
        // picture. emplace leaves an entry that is already there, so the time stays that of the
        // first: a picture at 100 ms and again at 500 gives "@ 500 ms: as at 100 ms".
        const auto [first, is_new] = seen.emplace(head.str() + "\n" + rows, shot.at_ms);
        out += "@ " + std::to_string(shot.at_ms) + " ms: ";
        out += is_new ? head.str() + "\n" + rows : "as at " + std::to_string(first->second) + " ms\n";
    }
    return out;
}

std::string tones_file(const std::vector<sim::ToneChange>& tones) {
    std::string out;
    for (const sim::ToneChange& tone : tones) {
        out += std::to_string(tone.at_ms) + " " + std::to_string(tone.hz) + "\n";
    }
    return out;
}

// Plays the record over the shipped list and gathers the run, its pictures and tones, and what the
// game added to the list.
Replayed replayed(const console::GameRecord& record) {
    sim::Sim sim;
    // Asked for before the game runs, since the snapshots are collected as it goes.
    sim.keep_pictures();
    const std::string& list = shipped_list();
    sim.files().put("enkka.dat", list);
    // Values in braces are evaluated from left to right, so the replay has finished before the
    // snapshots and tones are read. A change in the order of Replayed's members must keep the run
    // first.
    Replayed out{sim::replay_on_sim(sim, record, core::run_game), sim.snapshots(), sim.tones(), ""};
    // Line by line, each line's CP437 text as its glyphs.
    std::string_view added = std::string_view(sim.files().contents()).substr(list.size());
    for (std::size_t end = 0; (end = added.find("\r\n")) != std::string_view::npos;
         added.remove_prefix(end + 2)) {
        out.entry += console::to_utf8(added.substr(0, end)) + "\n";
    }
    // Whatever follows the last CR LF is added without a line feed, so that a line left unfinished
    // shows as one.
    out.entry += console::to_utf8(added);
    return out;
}

namespace {
// Takes digits alone: no sign, no blank and nothing empty. Nine digits at most keep the value at
// 999999999 or below, far from overflow.
std::optional<sim::SimMs> milliseconds(std::string_view text) {
    sim::SimMs value = 0;
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Reads line by line and adds up the gaps in at, so the script's keys carry times since its start.
// Gives the script, or a message for the first fault.
std::variant<Script, std::string> parse_script(std::string_view text) {
    Script script;
    sim::SimMs at = 0;
    bool started = false;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line feed; then all of the text is taken, and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto fault = [number](const std::string& what) {
            return "line " + std::to_string(number) + ": " + what;
        };
        // Skipped lines still count in number, so a fault names the line as an editor shows it.
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::size_t blank = line.find(' ');
        const std::string_view word = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (!started) {
            const auto start = console::time_of_day_of_text(rest);
            if (word != "start" || !start) {
                return fault("a script begins with \"start\" and the time of day HH:MM:SS.hh");
            }
            script.start = *start;
            started = true;
            continue;
        }
        if (word == "break" || word == "until") {
            const auto gap = milliseconds(rest);
            if (!gap) {
                return fault("\"" + std::string(word) +
                             "\" is followed by the milliseconds since the line before");
            }
            // The gap moves the time on for until as well: after a key at 500, "until 1000" ends
            // the day at 1500.
            at += *gap;
            if (word == "until") {
                script.until_ms = at;
                continue;
            }
            // No key value stands for Ctrl-Break, which record_of passes on through break_at.
            script.keys.push_back({at, std::nullopt});
            continue;
        }
        const auto gap = milliseconds(word);
        const auto keys = console::bytes_of_key_text(rest);
        if (!gap || !keys || keys->empty()) {
            return fault(
                "a key line is the milliseconds since the line before and the keys, written as a record "
                "writes them");
        }
        at += *gap;
        // All the keys of one line come at the same moment, in the order they are written.
        for (const char key : *keys) {
            script.keys.push_back({at, static_cast<console::Byte>(key)});
        }
    }
    // Reached without a start when the text is empty or holds only blank lines and remarks.
    if (!started) {
        return "a script begins with \"start\" and the time of day HH:MM:SS.hh";
    }
    // Also catches a line after until that moves the time on: with until at 1500 and a key 200 ms
    // later, at is 1700.
    if (script.until_ms < at) {
        return "the script ends with \"until\" and the milliseconds to the end of the sim's day, after its "
               "last key";
    }
    return script;
}

// Plays the script against the shipped list and returns the record the run made. The keys and the
// file are in place before the run starts, and until_ms is the time limit that stops a game still
// going.
console::GameRecord record_of(const Script& script) {
    sim::Sim sim(sim::SimOptions{.start = script.start, .time_limit_ms = script.until_ms});
    for (const console::RecordedKey& key : script.keys) {
        if (key.key) {
            sim.key_at(key.at_ms, *key.key);
        } else {
            sim.break_at(key.at_ms);
        }
    }
    sim.files().put("enkka.dat", shipped_list());
    const sim::SimRun run = sim::run_on_sim(sim, core::run_game);
    return run.record;
}

}  // namespace catalog
