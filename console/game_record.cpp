// The record file: writing it and reading it back, line by line.
#include "console/game_record.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <utility>

namespace console {

namespace {
// Turns a GameRecord into a small line-based text and back again. Writer merges the record's
// separate lists of keys, clock readings and checkpoints into one run of lines ordered by moment;
// Reader walks such lines and fills a record, stopping at the first fault with its line number.
// Both keep a running moment, at_, because a body line holds only the milliseconds since the line
// before it, so lines make sense only in order. Each object serves a single pass, and record_text
// and parse_record make a fresh one for every call. The remaining functions put moments,
// checkpoints and partings into words for messages.
constexpr std::string_view format_head = "pallerokamu record ";
// The LL makes the product wider than int before it is multiplied by 100 for the longest gap:
// 8,640,000,000 ms does not fit in 32 bits.
constexpr GameMs ms_per_day = 24LL * 60 * 60 * 1000;
// A gap between two keys of more than this is no game's: 100 days of turns.
constexpr GameMs longest_gap_ms = 100 * ms_per_day;
// The status field may have three digits, which alone would let 256 to 999 through, so the value
// is held against this as well.
constexpr int highest_status = 255;
// Used both ways: put_keys takes the digit at a value's index, and hex_value takes the index at
// which a digit is found. The order of the digits is therefore their meaning.
constexpr std::string_view hex_digits = "0123456789ABCDEF";

// A key byte stands as itself where it is a visible ASCII character, else as %XX, so that a record
// is plain ASCII with no blank inside a run of keys, and goes into a link as it is.
bool stands_as_itself(Byte key) { return key > ' ' && key < 0x7f && key != '%'; }

// Takes any range of bytes, a std::string as well as an array of Byte. The code 0xE4 comes out as
// %E4: the high four bits, 14, pick 'E' and the low four, 4, pick '4'. The percent sign itself
// becomes %25, so that a % in the text can only begin a code.
template <typename Bytes>
void put_keys(std::string& out, const Bytes& keys) {
    for (const auto byte : keys) {
        // A plain char may be signed; as a Byte, a code above 0x7F is compared and shifted as a
        // positive number.
        const auto key = static_cast<Byte>(byte);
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
    // Room for two digits and the terminating zero: callers pass 0 to 99, and snprintf cuts off
    // whatever would not fit.
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02d", n);
    return text.data();
}

// Reads a whole decimal number of at most `most_digits` digits, all of `text`.
std::optional<GameMs> number(std::string_view text, std::size_t most_digits) {
    // The limit on digits also keeps the value far from overflow, since no caller in this file
    // allows more than 12. Leading zeros count as digits, so "007" is 7 with a limit of three and
    // nothing with a limit of two.
    if (text.empty() || text.size() > most_digits) {
        return std::nullopt;
    }
    GameMs value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end not
    // being reached. It would accept "-5", hence the look at the first character; callers that
    // allow a sign take it off first.
    if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
        text.front() == '+') {
        return std::nullopt;
    }
    return value;
}

std::optional<int> hex_value(char c) {
    // A lower-case digit is folded to upper case before the search: 'b' becomes 'B', found at
    // index 11. Records are written in upper case but read in either.
    const auto at = hex_digits.find(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    return at == std::string_view::npos ? std::nullopt : std::optional<int>(static_cast<int>(at));
}

std::string time_text(const TimeOfDay& t) {
    return two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second) + "." +
           two_digits(t.hundredths);
}

std::string date_text(const LocalDate& date) {
    const int offset = date.utc_offset_minutes;
    std::array<char, 32> text{};
    // The sign is written apart from the hours, because an offset of -30 minutes has 0 whole hours
    // and would lose it. For -210 the parts are '-', 210 / 60 = 3 and 210 % 60 = 30, giving
    // "-03:30".
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %c%02d:%02d", date.year, date.month, date.day,
                  offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return text.data();
}

std::optional<TimeOfDay> time_of_day(std::string_view text) {
    // HH:MM:SS.hh
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        return std::nullopt;
    }
    // Reads the two digits at `at` and refuses a value that is not below `below`, so that a second
    // of 60 or an hour of 24 is no time. The exact length checked above keeps each substr within
    // the text.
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

// YYYY-MM-DD and ±HH:MM.
std::optional<LocalDate> local_date(std::string_view day, std::string_view offset) {
    // The lengths and separators are checked before any field is cut out, so the fixed positions
    // below lie inside both texts. An empty offset, left when the line has a date alone, is
    // refused here too.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-' || offset.size() != 6 || offset[3] != ':' ||
        (offset[0] != '+' && offset[0] != '-')) {
        return std::nullopt;
    }
    const auto year = number(day.substr(0, 4), 4), month = number(day.substr(5, 2), 2),
               date = number(day.substr(8, 2), 2), hours = number(offset.substr(1, 2), 2),
               minutes = number(offset.substr(4, 2), 2);
    if (!year || !month || !date || !hours || !minutes || *month < 1 || *month > 12 || *date < 1 ||
        *date > 31 || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    // The sign applies to hours and minutes together: "-03:30" is -(3 * 60 + 30) = -210, where a
    // sign on the hours alone would give -150.
    const int sign = offset[0] == '-' ? -1 : 1;
    return LocalDate{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*date),
                     sign * static_cast<int>(*hours * 60 + *minutes)};
}

// The parts of a version "1.2.3", to compare; empty when it is not one.
std::vector<GameMs> version_parts(std::string_view version) {
    // Numbers in a vector compare part by part, so 1.10.0 comes after 1.9.5, which a comparison of
    // the texts would turn round. Where one version is the start of another, the shorter is the
    // lesser: 1.0 comes before 1.0.0.
    std::vector<GameMs> parts;
    for (;;) {
        const std::size_t dot = version.find('.');
        // Without a dot, substr takes the whole rest. An empty part, as in "1..2" or "1.", is no
        // number, so the whole version is refused.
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
    // Both parts are views into the caller's text, nothing is copied. Just one blank is taken
    // away: after two blanks the rest begins with a blank, and the next call gives an empty word,
    // which the number and time readers refuse.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return {line, {}};
    }
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// The bytes of a text written as keys are, %XX for all but visible ASCII, each given to `put`.
template <typename Put>
bool each_byte(std::string_view text, Put put) {
    // Bytes are handed to `put` as they are read, so when the answer is false those before the bad
    // place have already been given out. Callers must then drop what they collected.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Each digit is looked up only if the text reaches that far, so a % at the very end
            // counts as a bad code. "%e4" gives 14 * 16 + 4 = 228.
            const auto high = i + 1 < text.size() ? hex_value(text[i + 1]) : std::nullopt;
            const auto low = i + 2 < text.size() ? hex_value(text[i + 2]) : std::nullopt;
            if (!high || !low) {
                return false;
            }
            put(static_cast<Byte>(*high * 16 + *low));
            // Steps over the two digits; the loop's own step goes past the %.
            i += 2;
        } else if (stands_as_itself(static_cast<Byte>(c))) {
            put(static_cast<Byte>(c));
        } else {
            return false;
        }
    }
    return true;
}

// Appends to `out`, and leaves a part of the text there when it returns false.
bool bytes(std::string_view text, std::string& out) {
    return each_byte(text, [&out](Byte byte) { out += static_cast<char>(byte); });
}

// Reads one record from front to back. A step that returns an optional RecordError gives nothing
// when all went well, and an error goes straight up to read(), which drops the half-filled record.
// The text is only viewed, so it must outlive the Reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::variant<GameRecord, RecordError> read() {
        if (text_.size() > largest_record_bytes) {
            return RecordError{0,
                               "larger than any record (" + std::to_string(largest_record_bytes) + " bytes)"};
        }
        GameRecord record;
        // No more keys than bytes: room reserved and not touched costs no memory, and a record of
        // millions of keys is neither copied as it grows nor when it is whole.
        record.keys.reserve(text_.size());
        if (auto error = head(record)) {
            return *error;
        }
        for (;;) {
            const auto line = next_line();
            if (!line) {
                return fault("the record ends before its \"end\" line");
            }
            auto [word, rest] = first_word(*line);
            // "end" is handled here and not in body_line, since it is the line that leaves the
            // loop. After "end 1500 0" the game's end is 1500 ms after the line before, with
            // status 0.
            if (word == "end") {
                const auto [gap, status_text] = first_word(rest);
                const auto status = number(status_text, 3);
                // moved() must succeed before at_ is taken as the end, as it is what adds the last
                // gap.
                if (!moved(gap) || !status || *status > highest_status) {
                    return fault(
                        "\"end\" is followed by the milliseconds since the line before and the exit status "
                        "(0-255)");
                }
                record.end_ms = at_;
                record.status = static_cast<int>(*status);
                break;
            }
            if (auto error = body_line(word, rest, record)) {
                return *error;
            }
        }
        // Blank lines may follow, as an editor or a mail leaves them; nothing else.
        for (auto line = next_line(); line; line = next_line()) {
            // next_line has already taken off a carriage return, so an empty line with a DOS
            // ending counts as blank. A line holding a space does not.
            if (!line->empty()) {
                return fault("nothing may follow the \"end\" line");
            }
        }
        return record;
    }

private:
    // Reads the first two lines, then goes on to the third through start(). The format comes first
    // because it decides which words and fields the later lines may have.
    std::optional<RecordError> head(GameRecord& record) {
        const auto format = next_line();
        if (!format || !format->starts_with(format_head)) {
            line_ = 1;  // an empty text is refused at its first line, as any other
            return fault("not a pallerokamu record: its first line is not \"pallerokamu record " +
                         std::to_string(record_format) + "\"");
        }
        const auto number_of_format = number(format->substr(format_head.size()), 6);
        if (!number_of_format) {
            return fault("the record's format is not a number");
        }
        // A newer format is told apart from a wrong one, so that the player learns that the record
        // needs a newer game, not that it is damaged.
        if (*number_of_format > record_format) {
            return fault("a record of format " + std::to_string(*number_of_format) +
                         ", from a newer pallerokamu: this one (" + std::string(game_version()) +
                         ") plays format " + std::to_string(record_format));
        }
        if (*number_of_format < 1) {
            return fault("there is no record format " + std::to_string(*number_of_format));
        }
        record.format = static_cast<int>(*number_of_format);
        const auto version = next_line();
        // A missing line is read as an empty one, whose word is not "version", so it gets the same
        // answer as a wrong line.
        const auto [version_word, version_text] = first_word(version.value_or(""));
        const std::vector<GameMs> parts = version_parts(version_text);
        if (version_word != "version" || parts.empty()) {
            return fault("the second line is \"version\" and the game's version (such as 1.0.0)");
        }
        // Equal and older versions pass. The version can be quoted in the message without shown(),
        // because version_parts has accepted it and so it holds only digits and dots.
        if (parts > version_parts(game_version())) {
            return fault("made by pallerokamu " + std::string(version_text) + ", newer than this one (" +
                         std::string(game_version()) + ")");
        }
        record.version = version_text;
        return start(record);
    }

    // "start HH:MM:SS.hh", in format 2 the date and the offset from UTC where known, and "held".
    std::optional<RecordError> start(GameRecord& record) {
        const auto line = next_line();
        auto [start_word, rest] = first_word(line.value_or(""));
        const auto [start_moment, after_moment] = first_word(rest);
        rest = after_moment;
        const auto moment = time_of_day(start_moment);
        // Word and time are judged together and the fault is reported once below, so that each
        // format has one message for the whole line.
        bool good = start_word == "start" && moment;
        // In format 2, whatever follows the time and is not "held" must be a date with its offset.
        // In format 1 this is passed over, and a date then fails the check for "held" below.
        if (good && record.format >= 2 && !rest.empty() && rest != "held") {
            const auto [day, after_day] = first_word(rest);
            const auto [offset, after_offset] = first_word(after_day);
            record.date = local_date(day, offset);
            good = record.date.has_value();
            // What is left after the offset may only be nothing or "held", so "held" comes last on
            // the line with or without a date.
            rest = after_offset;
        }
        if (!good || (!rest.empty() && rest != "held")) {
            return fault(record.format >= 2
                             ? "the third line is \"start\", the time of day HH:MM:SS.hh, the date "
                               "YYYY-MM-DD and the offset from UTC (+HH:MM) if known and, if it "
                               "was held, \"held\""
                             : "the third line is \"start\", the time of day HH:MM:SS.hh and, if "
                               "it was held, \"held\"");
        }
        record.start = *moment;
        // The check above has left only "held" or nothing, so a rest that is not empty means held.
        record.held = !rest.empty();
        return std::nullopt;
    }

    // Sorts a line by its first word and passes it on. In each branch moved() runs before anything
    // is stored, because entries are stamped with at_. In format 1 the words for clock,
    // checkpoints and left-out keys are not known: they fall through to the key line at the end,
    // which refuses them as no number.
    std::optional<RecordError> body_line(std::string_view word, std::string_view rest, GameRecord& record) {
        // A key line has no word of its own, it begins with its gap; so whatever is not one of the
        // five fact words counts as a key here, garbled words included.
        const bool a_key = word == "break" || (word != "clock" && word != "turn" && word != "meal" &&
                                               word != "entry" && word != "left");
        if (record.keys_left_out > 0 && a_key) {
            return fault("no key follows the \"left\" line: every key from there on was left out");
        }
        if (record.format >= 2 && word == "left") {
            return left(rest, record);
        }
        if (word == "break") {
            if (!moved(rest)) {
                return fault("\"break\" is followed by the milliseconds since the line before");
            }
            // A key without a value stands for Ctrl-Break, which has no byte to write.
            record.keys.push_back({at_, std::nullopt});
            return std::nullopt;
        }
        if (record.format >= 2 && (word == "clock" || word == "turn" || word == "meal" || word == "entry")) {
            const auto [gap, facts] = first_word(rest);
            if (!moved(gap)) {
                return fault("\"" + std::string(word) +
                             "\" is followed by the milliseconds since the line before");
            }
            return word == "clock" ? clock(facts, record) : checkpoint(word, facts, record);
        }
        // Here the first word is the gap itself: after a line at 1000 ms, "120 abc" puts three
        // keys at 1120 ms.
        if (!moved(word)) {
            return fault("a key line begins with the milliseconds since the line before, not \"" +
                         shown(word) + "\"");
        }
        return keys(rest, record);
    }

    // "left GAP N": the game took N keys more than a record holds, from this moment on.
    std::optional<RecordError> left(std::string_view rest, GameRecord& record) {
        const auto [gap, count_text] = first_word(rest);
        const auto count = number(count_text, 12);
        // A count above 0 is also the mark that the line has been seen, which is why a second
        // "left" is found by it and a count of 0 is refused. body_line uses the same mark to
        // refuse later keys.
        if (record.keys_left_out > 0 || !moved(gap) || !count || *count == 0) {
            return fault(
                "\"left\" comes once, with the milliseconds since the line before and how many "
                "keys were left out");
        }
        record.keys_left_out = static_cast<std::uint64_t>(*count);
        record.left_out_at_ms = at_;
        return std::nullopt;
    }

    std::optional<RecordError> clock(std::string_view facts, GameRecord& record) {
        // Asked on its own, since the loop below would accept a line with no readings at all.
        if (facts.empty()) {
            return fault("\"clock\" names what the clock said at each draw of its moment, HH:MM:SS.hh");
        }
        while (!facts.empty()) {
            const auto [moment, more] = first_word(facts);
            const auto time = time_of_day(moment);
            if (!time) {
                return fault("\"clock\" names what the clock said at each draw of its moment, HH:MM:SS.hh");
            }
            // All readings of a line get the same moment, in the order in which they stand.
            record.readings.push_back({at_, *time});
            facts = more;
        }
        return std::nullopt;
    }

    // Fills a checkpoint from its line and adds it to the record only once every field has proved
    // good. The weight is kept in the wider GameMs until then and narrowed at the end.
    std::optional<RecordError> checkpoint(std::string_view word, std::string_view facts, GameRecord& record) {
        Checkpoint checkpoint;
        checkpoint.at_ms = at_;
        std::optional<GameMs> weight;
        bool good = false;
        if (word == "turn") {
            checkpoint.kind = Checkpoint::Kind::turn;
            weight = signed_number(facts);
            good = weight.has_value();
        } else if (word == "meal") {
            checkpoint.kind = Checkpoint::Kind::meal;
            const auto [meal, after_meal] = first_word(facts);
            const auto [weight_text, spoiled] = first_word(after_meal);
            const auto which = number(meal, 1);
            weight = signed_number(weight_text);
            good = which && *which >= 1 && weight && (spoiled.empty() || spoiled == "spoiled");
            // Set before `good` is looked at, so a missing number needs a stand-by value; a
            // checkpoint holding that 0 is never added.
            checkpoint.meal = static_cast<int>(which.value_or(0));
            checkpoint.spoiled = !spoiled.empty();
        } else {
            checkpoint.kind = Checkpoint::Kind::entry;
            const auto [weight_text, name] = first_word(facts);
            weight = signed_number(weight_text);
            // An entry may have no name: an empty text reads as an empty name. A blank within a
            // name is written %20, so a second word here is a fault.
            good = weight && name.find(' ') == std::string_view::npos && bytes(name, checkpoint.name);
        }
        if (!good) {
            return fault(word == "turn" ? std::string("\"turn\" names the weight shown")
                         : word == "meal"
                             ? std::string("\"meal\" names the meal (1-9), the weight after it and, "
                                           "if it spoiled, \"spoiled\"")
                             : std::string("\"entry\" names the weight and the name, written as keys"));
        }
        // Loses nothing, as signed_number has kept the value within 16 bits; `good` also implies
        // that there is a weight.
        checkpoint.weight = static_cast<std::int16_t>(*weight);
        record.checkpoints.push_back(std::move(checkpoint));
        return std::nullopt;
    }

    // A weight: a whole number of the game's, -32768 to 32767.
    static std::optional<GameMs> signed_number(std::string_view text) {
        // The minus is taken off first because number() refuses signs, which also rules out "--5".
        // Five digits reach 99999, so the range is checked after the sign is back on: "-32768" is
        // a weight and "32768" is not.
        const bool minus = text.starts_with('-');
        const auto value = number(minus ? text.substr(1) : text, 5);
        if (!value) {
            return std::nullopt;
        }
        const GameMs signed_value = minus ? -*value : *value;
        constexpr GameMs lowest = -32768;
        constexpr GameMs highest = 32767;
        return signed_value >= lowest && signed_value <= highest ? std::optional<GameMs>(signed_value)
                                                                 : std::nullopt;
    }

    std::optional<RecordError> keys(std::string_view text, GameRecord& record) {
        if (text.empty()) {
            return fault("a key line has the keys after its milliseconds");
        }
        // A first look for broken codes alone, so that they get a message of their own instead of
        // the one about invisible characters. Going on three places past each % misses none, since
        // a hexadecimal digit is never a %.
        if (text.find('%') != std::string_view::npos) {
            for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 3)) {
                if (at + 2 >= text.size() || !hex_value(text[at + 1]) || !hex_value(text[at + 2])) {
                    return fault("a % is followed by two hexadecimal digits, the key's code");
                }
            }
        }
        // Straight into the record: a line of millions of keys is not copied on its way.
        if (!each_byte(text, [this, &record](Byte key) { record.keys.push_back({at_, key}); })) {
            // Broken codes were caught above, so only a raw byte such as a blank or a letter
            // beyond ASCII leads here.
            return fault("a key that is not a visible ASCII character is written %XX");
        }
        return std::nullopt;
    }

    // Moves the moment on by the gap written in `text`.
    bool moved(std::string_view text) {
        // Twelve digits leave room for the longest gap, which has ten, and the comparison sets the
        // true limit. A gap has no sign, so moments never go back; when the text is refused, at_
        // stays as it was.
        const auto gap = number(text, 12);
        if (!gap || *gap > longest_gap_ms) {
            return false;
        }
        at_ += *gap;
        return true;
    }

    // Quotes a word from the file in an error message: at most 20 characters, with a ? for each
    // that is not visible ASCII or a space, so that the message stays one short line whatever the
    // file holds.
    static std::string shown(std::string_view word) {
        constexpr std::size_t most = 20;
        std::string out;
        for (const char c : word.substr(0, most)) {
            out += c >= ' ' && c < 0x7f ? c : '?';
        }
        return word.size() > most ? out + "..." : out;
    }

    // Gives the next line without its ending, or nothing at the end of the text. A last line
    // without a newline still counts, and a final newline does not begin another line: "a\n" is
    // one line, "a\n\n" is two, the second empty.
    std::optional<std::string_view> next_line() {
        if (rest_at_ >= text_.size()) {
            return std::nullopt;
        }
        // Counted only when there is a line, so a fault found at the end of the text names the
        // last line that was there.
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

    // Names the line read last, so it has to be called before next_line moves on.
    RecordError fault(std::string what) const { return RecordError{line_, std::move(what)}; }

    std::string_view text_;
    std::size_t rest_at_ = 0;
    int line_ = 0;
    GameMs at_ = 0;  // the moment of the line read last
};

// The lines of a record's body, merged by moment: at one moment the keys first, then the clock's
// readings, then the checkpoints.
class Writer {
public:
    // Keeps a reference, so the record must outlive the Writer.
    explicit Writer(const GameRecord& record) : record_(record) {}

    // Merges the lists by taking the earliest moment still waiting, one line a turn. Each list
    // must already be in order of time, or a gap would come out negative, which Reader refuses.
    // The running moment is not set back at the end, so text() is for one call.
    std::string text() {
        out_ = std::string(format_head) + std::to_string(record_.format) + "\n";
        out_ += "version " + record_.version + "\n";
        out_ += "start " + time_text(record_.start);
        if (record_.format >= 2 && record_.date) {
            out_ += " " + date_text(*record_.date);
        }
        out_ += record_.held ? " held\n" : "\n";
        RecordedKeys::const_iterator key = record_.keys.begin();
        std::size_t reading = 0;
        std::size_t checkpoint = 0;
        const auto& keys = record_.keys;
        const auto& readings = record_.readings;
        const auto& checkpoints = record_.checkpoints;
        // Format 1 has no lines for readings, checkpoints or left-out keys, so for such a record
        // these count as used up from the start.
        const bool facts = record_.format >= 2;
        bool left_written = false;
        for (;;) {
            // A list that is used up reports the largest moment there is, so it never wins the
            // comparison, and the loop ends when all of them do.
            const GameMs key_at = key != keys.end() ? (*key).at_ms : no_more;
            const GameMs reading_at = facts && reading < readings.size() ? readings[reading].at_ms : no_more;
            const GameMs checkpoint_at =
                facts && checkpoint < checkpoints.size() ? checkpoints[checkpoint].at_ms : no_more;
            const GameMs left_at =
                facts && !left_written && record_.keys_left_out > 0 ? record_.left_out_at_ms : no_more;
            const GameMs next = std::min({key_at, left_at, reading_at, checkpoint_at});
            if (next == no_more) {
                break;
            }
            // The order of these tests settles ties. Keys must come before "left", since Reader
            // takes no key after it. With a key, left-out keys and a turn all at 500 ms, the lines
            // begin "500", "left 0" and "turn 0".
            if (key_at == next) {
                key = key_line(key);
            } else if (left_at == next) {
                out_ += "left " + gap(left_at) + " " + std::to_string(record_.keys_left_out) + "\n";
                left_written = true;
            } else if (reading_at == next) {
                reading = clock_line(reading);
            } else {
                checkpoint_line(checkpoints[checkpoint++]);
            }
        }
        // at_ is now the moment of the last line written, or 0 when the body is empty, so the end
        // is a gap like the others.
        out_ += "end " + std::to_string(record_.end_ms - at_) + " " + std::to_string(record_.status) + "\n";
        return out_;
    }

private:
    static constexpr GameMs no_more = std::numeric_limits<GameMs>::max();

    // Gives the distance from the line before and makes `at` the new running moment in one step:
    // with at_ at 1000, gap(1250) is "250" and at_ becomes 1250. It must be called once for each
    // line, as a second call at the same moment gives "0".
    std::string gap(GameMs at) { return std::to_string(at - std::exchange(at_, at)); }

    // The keys taken at one moment share a line; a Ctrl-Break has one of its own.
    RecordedKeys::const_iterator key_line(RecordedKeys::const_iterator key) {
        const RecordedKey first = *key;
        if (!first.key) {
            out_ += "break " + gap(first.at_ms) + "\n";
            return ++key;
        }
        // Besides writing the gap, this sets at_ to the moment that the loop compares each key
        // with, so it has to come first.
        out_ += gap(first.at_ms) + " ";
        for (; key != record_.keys.end(); ++key) {
            const RecordedKey taken = *key;
            // A Ctrl-Break at the same moment ends the line too and is written next as "break 0";
            // keys after it begin a new line with gap 0, so the order is kept.
            if (taken.at_ms != at_ || !taken.key) {
                break;
            }
            put_keys(out_, std::array<Byte, 1>{*taken.key});
        }
        out_ += "\n";
        return key;
    }

    // Writes every reading of one moment on one line and returns the index of the first not
    // written. The gap sets at_ to the moment of reading i, so the loop takes at least that one
    // and the merge always gets on.
    std::size_t clock_line(std::size_t i) {
        out_ += "clock " + gap(record_.readings[i].at_ms);
        for (; i < record_.readings.size() && record_.readings[i].at_ms == at_; ++i) {
            out_ += " " + time_text(record_.readings[i].time);
        }
        out_ += "\n";
        return i;
    }

    void checkpoint_line(const Checkpoint& checkpoint) {
        const std::string weight = std::to_string(checkpoint.weight);
        switch (checkpoint.kind) {
            case Checkpoint::Kind::turn:
                out_ += "turn " + gap(checkpoint.at_ms) + " " + weight + "\n";
                return;
            case Checkpoint::Kind::meal:
                out_ += "meal " + gap(checkpoint.at_ms) + " " + std::to_string(checkpoint.meal) + " " +
                        weight + (checkpoint.spoiled ? " spoiled\n" : "\n");
                return;
            case Checkpoint::Kind::entry:
                out_ += "entry " + gap(checkpoint.at_ms) + " " + weight;
                // Without a name there is no blank after the weight; Reader takes the missing word
                // as an empty name.
                if (!checkpoint.name.empty()) {
                    out_ += " ";
                    // Written as keys are, so a blank in the name becomes %20 and the name stays
                    // one word.
                    put_keys(out_, checkpoint.name);
                }
                out_ += "\n";
                return;
        }
    }

    const GameRecord& record_;
    std::string out_;
    GameMs at_ = 0;
};

}  // namespace

// The macro must be numbers of at most six digits with dots between. Otherwise version_parts gives
// an empty list for it, and every record, being greater than that, would be refused as newer.
std::string_view game_version() { return PALLEROKAMU_VERSION; }

// Works in milliseconds since midnight and wraps at a day. From 23:59:59.50, 700 ms on: 86,399,500
// + 700 = 86,400,200, which leaves 200 after the day is taken off, so 00:00:00.20. What is below a
// hundredth is cut off, not rounded.
TimeOfDay time_after(const TimeOfDay& start, GameMs ms) {
    const GameMs from =
        ((start.hour * 60LL + start.minute) * 60 + start.second) * 1000 + start.hundredths * 10LL;
    // Whole days are taken off `ms` before the sum, which keeps the sum small however long the
    // game ran.
    const GameMs t = (from + ms % ms_per_day) % ms_per_day;
    return {static_cast<int>(t / 3'600'000), static_cast<int>(t / 60'000 % 60),
            static_cast<int>(t / 1000 % 60), static_cast<int>(t / 10 % 100)};
}

std::string record_text(const GameRecord& record) { return Writer(record).text(); }

std::string RecordError::message() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + what : what;
}

std::variant<GameRecord, RecordError> parse_record(std::string_view text) { return Reader(text).read(); }

std::optional<TimeOfDay> time_of_day_of_text(std::string_view text) { return time_of_day(text); }

// Must agree with what put_keys writes; both ask stands_as_itself, so a change to that rule
// reaches both.
std::size_t key_text_bytes(Byte key) { return stands_as_itself(key) ? 1 : 3; }

std::optional<std::string> bytes_of_key_text(std::string_view text) {
    std::string out;
    // On failure `out` may hold the bytes before the bad place; it is dropped, so a caller gets
    // all of the text or nothing.
    return bytes(text, out) ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

std::string checkpoint_text(const Checkpoint& checkpoint) {
    std::string weight = std::to_string(checkpoint.weight) + " kg";
    switch (checkpoint.kind) {
        case Checkpoint::Kind::turn:
            return weight;
        case Checkpoint::Kind::meal:
            return "meal " + std::to_string(checkpoint.meal) +
                   (checkpoint.spoiled ? " spoiled, " : " eaten, ") + weight;
        case Checkpoint::Kind::entry: {
            // A name from a record file is outside text: only its printable characters are shown.
            std::string name;
            for (const char c : checkpoint.name) {
                // As a Byte, a code above 0x7F is not mistaken for a negative number below the
                // blank. Such codes are kept, since the name is in CP437, where they are
                // printable; only control codes and 0x7F become a ?.
                const auto byte = static_cast<Byte>(c);
                name += byte < ' ' || byte == 0x7f ? '?' : c;
            }
            return "the entry \"" + to_utf8(name) + "\" at " + weight;
        }
    }
    return weight;
}

std::string seconds_text(GameMs ms) {
    std::array<char, 32> text{};
    // The three places are filled with zeros, so 5 ms is "0.005 s" and not "0.5 s".
    std::snprintf(text.data(), text.size(), "%lld.%03lld s", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text.data();
}

std::string Parting::line() const {
    // Turn 0 means that no turn had begun, so there is no number to give.
    const std::string where = turn > 0 ? "at turn " + std::to_string(turn) : "before the first turn";
    return "the record and the game part " + where + ": the record says " + record_says + ", the game " +
           game_did;
}

// The line break first puts the record's own first line at the start of a line, below whatever was
// printed before it.
void PrintTo(const GameRecord& record, std::ostream* out) { *out << "\n" << record_text(record); }

void PrintTo(const RecordedKey& key, std::ostream* out) {
    *out << key.at_ms << " ms: ";
    // The key is shown as a record writes it, so a blank is seen as %20 and control codes do not
    // reach the output raw.
    if (key.key) {
        std::string text;
        put_keys(text, std::array<Byte, 1>{*key.key});
        *out << text;
    } else {
        *out << "Ctrl-Break";
    }
}

void PrintTo(const Checkpoint& checkpoint, std::ostream* out) {
    *out << checkpoint_text(checkpoint) << " at " << seconds_text(checkpoint.at_ms);
}

void PrintTo(const Parting& parting, std::ostream* out) { *out << parting.line(); }

void PrintTo(const TimeOfDay& time, std::ostream* out) { *out << time_text(time); }

}  // namespace console
