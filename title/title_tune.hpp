// The twelve notes of the title tune, as constant data.
#pragma once

#include <array>

namespace title {

struct Note {
    int hz;
    int ms;
};

// One playing of the title tune; the notes follow one another without silence.
inline constexpr std::array<Note, 12> title_tune_notes = {{
    // hz   ms
    {225, 300},
    {300, 200},
    {125, 300},
    {100, 200},
    {335, 300},
    {230, 200},
    {225, 230},
    {300, 120},
    {225, 230},
    {300, 330},
    {125, 300},
    {343, 200},
}};

namespace detail {

consteval int title_tune_ms() {
    int ms = 0;
    for (const Note& note : title_tune_notes) {
        ms += note.ms;
    }
    return ms;
}

}  // namespace detail

inline constexpr int title_tune_ms = detail::title_tune_ms();
static_assert(title_tune_ms == 2910, "one playing of the tune lasts 2910 ms");

}  // namespace title
