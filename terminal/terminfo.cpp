// Terminfo strings through the terminfo output routine.
#include "terminal/terminfo.hpp"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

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
}  // namespace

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

}  // namespace terminal
