// A program for the tests of appends: one high-score entry written as the game writes it, then the
// end of the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.hpp"

namespace sim {

inline void append_entry(console::Console& con, std::string_view name, std::int16_t weight) {
    using console::operator""_cp;
    console::TextFile file = con.open_append("enkka.dat");
    con.write_text(file, name);
    con.write_text(file, " Painolla "_cp);
    con.write_text(file, weight);
    con.write_line(file);
    con.close_file(file);
    con.exit_program(0);
}

}  // namespace sim
