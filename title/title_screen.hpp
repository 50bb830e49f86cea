// The 40-column title screen and its tune.
#pragma once

#include "console/console.hpp"

namespace title {

// Draws the title and repeats title_tune until a key is waiting; the key stays waiting.
void show_title(console::Console& con);
// One playing of the twelve notes, then silence.
void title_tune(console::Console& con);

}  // namespace title
