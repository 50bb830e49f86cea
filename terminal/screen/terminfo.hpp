// The terminfo strings of the terminal that curses drives, as the terminal is to receive them.
#pragma once

#include <string>

#include "terminal/screen/painter.hpp"

namespace terminal {

// Takes the padding marks ("$<2>", "$<3000*/>") out of every string of the entry curses has
// loaded, before curses sends any: the delay they ask for is slept by curses and by the terminfo
// output routine, and no signal cuts it short, so an entry with a long one would hold the start
// and the end (SIGTERM) for seconds. Terminals of today need no padding.
void drop_padding();

// A capability as the entry has it; nullptr when it has none.
const char* terminfo_capability(const char* name);

// The bytes to send for a capability, through the terminfo output routine. Empty when the entry
// lacks it.
std::string terminfo_string(const char* name);
// The same for a capability with one number, such as setaf.
std::string terminfo_with(const char* name, int value);

// Which of the controls the painter can use beside the cursor's moves the entry has, in the form
// the painter writes them.
Controls terminfo_controls();

}  // namespace terminal
