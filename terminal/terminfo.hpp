// The terminfo strings of the terminal that curses drives, as the terminal is to receive them.
#pragma once

#include <string>

namespace terminal {

// A capability as the entry has it, padding marks ("$<2>") and all; nullptr when it has none.
const char* terminfo_capability(const char* name);

// The bytes to send for a capability: through the terminfo output routine, which turns padding
// marks into the delay that the terminal needs, or drops them. Empty when the entry lacks it.
std::string terminfo_string(const char* name);
// The same for a capability with one number, such as setaf.
std::string terminfo_with(const char* name, int value);

}  // namespace terminal
