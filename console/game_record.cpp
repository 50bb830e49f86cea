// The record file: writing it and reading it back, line by line.
#include "console/game_record.hpp"

#include <array>
#include <charconv>
#include <cstdio>

namespace console {

namespace {
// Writes a GameRecord as lines of text and reads such text back. Three head lines (format,
// version, start) come first, then lines of keys and breaks, then the end line; from the key lines
// on, each line gives its time as the gap since the one before, so writer and reader both carry a
// running moment. The reader takes the lines strictly in order and stops at the first fault, which
// carries the number of the line last read. The time of day at a moment of the game is worked out
// here too.
constexpr int record_format = 1;
constexpr std::string_view format_head = "pallerokamu record ";
constexpr GameMs ms_per_day = 24LL * 60 * 60 * 1000;
// A gap between two keys of more than this is no game's: 100 days of turns.
constexpr GameMs longest_gap_ms = 100 * ms_per_day;
constexpr int highest_status = 255;
constexpr std::string_view hex_digits = "0123456789ABCDEF";

// A key byte stands as itself where it is a visible ASCII character, else as %XX, so that a record
// is plain ASCII with no blank inside a run of keys, and goes into a link as it is.
bool stands_as_itself(Byte key) { return key > ' ' && key < 0x7f && key != '%'; }

// The arrow up, bytes 0 and 72, comes out as %00H, and Enter as %0D. The percent sign itself must
// be escaped (%25), or the reader would take it for the start of a code.
void put_keys(std::string& out, const std::vector<Byte>& keys) {
    for (const Byte key : keys) {
        if (stands_as_itself(key)) {
            out += static_cast<char>(key);
        } else {
            out += '%';
            out += hex_digits[key >> 4U];
            out += hex_digits[key & 0xfU];
        }
    }
}

std::string two_digits(int n) {
    // Room for two digits and the closing zero, so n has to be 0-99; snprintf cuts off anything
    // longer.
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02d", n);
    return text.data();
}

// Reads a whole decimal number of at most `most_digits` digits, all of `text`.
std::optional<GameMs> number(std::string_view text, std::size_t most_digits) {
    // The callers allow at most 12 digits, which GameMs holds with ease. The test for empty also
    // makes front() below valid.
    if (text.empty() || text.size() > most_digits) {
        return std::nullopt;
    }
    GameMs value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so "12x" is caught only by
    // comparing `end`. It also accepts a minus sign, and "-0" would pass as 0 without the test of
    // the first character.
    if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
        text.front() == '+') {
        return std::nullopt;
    }
    return value;
}

// Takes both cases, though put_keys writes capitals only, so a record edited by hand may say %0d.
std::optional<int> hex_value(char c) {
    const auto at = hex_digits.find(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    return at == std::string_view::npos ? std::nullopt : std::optional<int>(static_cast<int>(at));
}

std::optional<TimeOfDay> time_of_day(std::string_view text) {
    // HH:MM:SS.hh
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        return std::nullopt;
    }
    // `below` is the first value refused: 23 is an hour, 24 is not. The two characters must both
    // be digits, as number() refuses blanks and signs.
    const auto part = [&](std::size_t at, GameMs below) -> std::optional<int> {
        const auto n = number(text.substr(at, 2), 2);
        return n && *n < below ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    };
    const auto hour = part(0, 24), minute = part(3, 60), second = part(6, 60), hundredths = part(9, 100);
    if (!hour || !minute || !second || !hundredths) {
        return std::nullopt;
    }
    return TimeOfDay{*hour, *minute, *second, *hundredths};
}

// The parts of a version "1.2.3", to compare; empty when it is not one.
std::vector<GameMs> version_parts(std::string_view version) {
    std::vector<GameMs> parts;
    for (;;) {
        const std::size_t dot = version.find('.');
        // Without a dot, substr takes all that is left. An empty part, as in "1..2" or "1.", is no
        // number and makes the whole version invalid.
        const auto part = number(version.substr(0, dot), 6);
        if (!part) {
            return {};
        }
        parts.push_back(*part);
        if (dot == std::string_view::npos) {
            return parts;
        }
        version.remove_prefix(dot + 1);
    }
}

// Splits "word rest" at its first blank.
std::pair<std::string_view, std::string_view> first_word(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return {line, {}};
    }
    // Takes away one blank only. In "end  5 0" with two blanks the rest begins with a blank, its
    // first word is empty, and the gap is refused.
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// Goes through the text once, so an object serves for a single read(). It holds only a view: the
// text must outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::variant<GameRecord, RecordError> read() {
        if (text_.size() > largest_record_bytes) {
            return RecordError{0,
                               "larger than any record (" + std::to_string(largest_record_bytes) + " bytes)"};
        }
        GameRecord record;
        if (auto error = head(record)) {
            return *error;
        }
        GameMs at = 0;
        for (;;) {
            const auto line = next_line();
            if (!line) {
                // next_line() counts no line when the text has run out, so the fault names the
                // last line there was.
                return fault("the record ends before its \"end\" line");
            }
            auto [word, rest] = first_word(*line);
            if (word == "end") {
                const auto [gap, status_text] = first_word(rest);
                const auto status = number(status_text, 3);
                if (!moved(at, gap) || !status || *status > highest_status) {
                    return fault(
                        "\"end\" is followed by the milliseconds since the line before and the exit status "
                        "(0-255)");
                }
                record.end_ms = at;
                record.status = static_cast<int>(*status);
                break;
            }
            if (word == "break") {
                if (!moved(at, rest)) {
                    return fault("\"break\" is followed by the milliseconds since the line before");
                }
                // A key without a value stands for Ctrl-Break.
                record.keys.push_back({at, std::nullopt});
                continue;
            }
            // What is neither "end" nor "break" must be a key line, whose first word is the gap.
            // With `at` at 1000, "250 ab" puts both keys at 1250.
            if (!moved(at, word)) {
                return fault("a key line begins with the milliseconds since the line before, not \"" +
                             shown(word) + "\"");
            }
            if (auto error = keys(rest, at, record)) {
                return *error;
            }
        }
        // Blank lines may follow, as an editor or a mail leaves them; nothing else.
        for (auto line = next_line(); line; line = next_line()) {
            if (!line->empty()) {
                return fault("nothing may follow the \"end\" line");
            }
        }
        return record;
    }

private:
    // Fills in version, start and held. The format is judged before the other lines and the
    // version before the start, so a record from a newer game is refused as newer and not for a
    // later line that this game can't read.
    std::optional<RecordError> head(GameRecord& record) {
        const auto format = next_line();
        if (!format || !format->starts_with(format_head)) {
            return fault("not a pallerokamu record: its first line is not \"pallerokamu record " +
                         std::to_string(record_format) + "\"");
        }
        const auto number_of_format = number(format->substr(format_head.size()), 6);
        if (!number_of_format) {
            return fault("the record's format is not a number");
        }
        if (*number_of_format > record_format) {
            return fault("a record of format " + std::to_string(*number_of_format) +
                         ", from a newer pallerokamu: this one (" + std::string(game_version()) +
                         ") plays format " + std::to_string(record_format));
        }
        if (*number_of_format < 1) {
            return fault("there is no record format " + std::to_string(*number_of_format));
        }
        const auto version = next_line();
        // A missing line is treated as an empty one, which then fails the test of its first word.
        const auto [version_word, version_text] = first_word(version.value_or(""));
        const std::vector<GameMs> parts = version_parts(version_text);
        if (version_word != "version" || parts.empty()) {
            return fault("the second line is \"version\" and the game's version (such as 1.0.0)");
        }
        // Vectors compare part by part as numbers, so 1.10.0 is newer than 1.9.9, which a
        // comparison of the texts would get wrong.
        if (parts > version_parts(game_version())) {
            return fault("made by pallerokamu " + std::string(version_text) + ", newer than this one (" +
                         std::string(game_version()) + ")");
        }
        record.version = version_text;
        const auto start = next_line();
        const auto [start_word, start_text] = first_word(start.value_or(""));
        const auto [start_moment, held] = first_word(start_text);
        const auto moment = time_of_day(start_moment);
        if (start_word != "start" || !moment || (!held.empty() && held != "held")) {
            return fault(
                "the third line is \"start\", the time of day HH:MM:SS.hh and, if it was held, \"held\"");
        }
        record.start = *moment;
        record.held = !held.empty();
        return std::nullopt;
    }

    // Adds all keys of one line at the same moment `at`. Looser than the writer: %41 is read as A,
    // though record_text would write the letter itself.
    std::optional<RecordError> keys(std::string_view text, GameMs at, GameRecord& record) {
        if (text.empty()) {
            return fault("a key line has the keys after its milliseconds");
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '%') {
                // The bounds are tested before each digit is read, so a line that ends in "%" or
                // "%4" is a fault and not a read past its end.
                const auto high = i + 1 < text.size() ? hex_value(text[i + 1]) : std::nullopt;
                const auto low = i + 2 < text.size() ? hex_value(text[i + 2]) : std::nullopt;
                if (!high || !low) {
                    return fault("a % is followed by two hexadecimal digits, the key's code");
                }
                record.keys.push_back({at, static_cast<Byte>(*high * 16 + *low)});
                // Skips the two digits; the loop's own step passes the percent sign.
                i += 2;
            } else if (stands_as_itself(static_cast<Byte>(c))) {
                record.keys.push_back({at, static_cast<Byte>(c)});
            } else {
                return fault("a key that is not a visible ASCII character is written %XX");
            }
        }
        return std::nullopt;
    }

    // Moves `at` on by the gap written in `text`.
    static bool moved(GameMs& at, std::string_view text) {
        // On failure `at` stays as it was. The limit on a gap, together with largest_record_bytes,
        // keeps the sum of all gaps far inside the range of GameMs.
        const auto gap = number(text, 12);
        if (!gap || *gap > longest_gap_ms) {
            return false;
        }
        at += *gap;
        return true;
    }

    // Cuts the word at 20 characters and shows unprintable ones as "?", so that damaged input
    // can't break the one-line message.
    static std::string shown(std::string_view word) {
        constexpr std::size_t most = 20;
        std::string out;
        for (const char c : word.substr(0, most)) {
            out += c >= ' ' && c < 0x7f ? c : '?';
        }
        return word.size() > most ? out + "..." : out;
    }

    std::optional<std::string_view> next_line() {
        // A line end that closes the text starts no further empty line: "a\n" is one line.
        if (rest_at_ >= text_.size()) {
            return std::nullopt;
        }
        ++line_;
        const std::size_t end = text_.find('\n', rest_at_);
        std::string_view line =
            text_.substr(rest_at_, end == std::string_view::npos ? std::string_view::npos : end - rest_at_);
        rest_at_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);  // a record that went through a DOS editor
        }
        return line;
    }

    RecordError fault(std::string what) const { return RecordError{line_, std::move(what)}; }

    std::string_view text_;
    // Where the next line begins; the size of the text once all is read.
    std::size_t rest_at_ = 0;
    // The number of the line last handed out, 0 before the first; fault() reports it.
    int line_ = 0;
};
}  // namespace

std::string_view game_version() { return PALLEROKAMU_VERSION; }

// Expects ms of 0 or more. Both the gap and the sum are taken modulo a day: 750 ms after
// 23:59:59.50 is 00:00:00.25. Milliseconds below a hundredth are cut off, not rounded.
TimeOfDay time_after(const TimeOfDay& start, GameMs ms) {
    const GameMs from =
        ((start.hour * 60LL + start.minute) * 60 + start.second) * 1000 + start.hundredths * 10LL;
    const GameMs t = (from + ms % ms_per_day) % ms_per_day;
    return {static_cast<int>(t / 3'600'000), static_cast<int>(t / 60'000 % 60),
            static_cast<int>(t / 1000 % 60), static_cast<int>(t / 10 % 100)};
}

std::string record_text(const GameRecord& record) {
    std::string out = std::string(format_head) + std::to_string(record_format) + "\n";
    out += "version " + record.version + "\n";
    out += "start " + two_digits(record.start.hour) + ":" + two_digits(record.start.minute) + ":" +
           two_digits(record.start.second) + "." + two_digits(record.start.hundredths) +
           (record.held ? " held" : "") + "\n";
    GameMs at = 0;
    // The keys taken at one moment share a line.
    for (std::size_t i = 0; i < record.keys.size();) {
        const RecordedKey& first = record.keys[i];
        // The moments must never go back, or the gap would be negative and parse_record would
        // refuse the text. Keys a and b at 100, Enter at 350 and the end at 400 with status 0 give
        // "100 ab", "250 %0D" and "end 50 0".
        const std::string gap = std::to_string(first.at_ms - at);
        at = first.at_ms;
        if (!first.key) {
            out += "break " + gap + "\n";
            ++i;
            continue;
        }
        std::vector<Byte> keys;
        // Takes at least the key at i, so the outer loop moves on. A break at the same moment ends
        // the run and gets its own line with gap 0, which keeps the order of the keys.
        for (; i < record.keys.size() && record.keys[i].at_ms == at && record.keys[i].key; ++i) {
            keys.push_back(*record.keys[i].key);
        }
        out += gap + " ";
        put_keys(out, keys);
        out += "\n";
    }
    out += "end " + std::to_string(record.end_ms - at) + " " + std::to_string(record.status) + "\n";
    return out;
}

std::string RecordError::message() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + what : what;
}

std::variant<GameRecord, RecordError> parse_record(std::string_view text) { return Reader(text).read(); }

}  // namespace console
