// Terminfo strings through the terminfo output routine.
#include "terminal/screen/terminfo.hpp"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <cstddef>

namespace terminal {

namespace {
// tputs hands its bytes to a function of one character; this is where they go.
std::string* padded_output = nullptr;

int append_to_padded_output(int c) {
    padded_output->push_back(static_cast<char>(c));
    return c;
}

std::string terminfo_output(const char* capability) {
    std::string out;
    if (capability != nullptr) {
        padded_output = &out;
        tputs(capability, 1, append_to_padded_output);
        padded_output = nullptr;
    }
    return out;
}

// A padding mark as the terminfo output routine reads it: "$<", a number (with a decimal point),
// '*' and '/' in any order, ">"; the length of the one at `s`, or 0.
std::size_t padding_mark_length(const char* s) {
    if (s[0] != '$' || s[1] != '<') {
        return 0;
    }
    const char* end = s + 2;
    while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') {
        ++end;
    }
    return *end == '>' && end > s + 2 ? static_cast<std::size_t>(end + 1 - s) : 0;
}
}  // namespace

// Better: Padding in the terminal's description never holds the game.
void drop_padding() {
    for (int i = 0; strnames[i] != nullptr; ++i) {
        char* const s = tigetstr(strnames[i]);
        if (s == nullptr || s == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            continue;
        }
        // In place: the string only gets shorter.
        char* out = s;
        for (const char* in = s; *in != '\0';) {
            if (const std::size_t mark = padding_mark_length(in)) {
                in += mark;
            } else {
                *out++ = *in++;
            }
        }
        *out = '\0';
    }
}

const char* terminfo_capability(const char* name) {
    const char* s = tigetstr(name);
    // terminfo's own mark for a capability that is not a string
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;  // NOLINT(performance-no-int-to-ptr)
}

std::string terminfo_string(const char* name) { return terminfo_output(terminfo_capability(name)); }

std::string terminfo_with(const char* name, int value) {
    const char* format = terminfo_capability(name);
    return format == nullptr ? std::string() : terminfo_output(tiparm(format, value));
}

// Each capability asked for as the painter would use it, and compared with what the painter
// writes: an entry with another form of it is drawn without it.
Controls terminfo_controls() {
    const char* repeat = terminfo_capability("rep");
    return Controls{.erase_characters = terminfo_with("ech", 12) == "\x1b[12X",
                    .erase_to_row_end = terminfo_string("el") == "\x1b[K",
                    .column_move = terminfo_with("hpa", 11) == "\x1b[12G",
                    .repeat = repeat != nullptr && terminfo_output(tiparm(repeat, 'x', 13)) == "x\x1b[12b"};
}

}  // namespace terminal
