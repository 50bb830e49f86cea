// The block-letter splash logo on a cyan screen.
#pragma once

#include "console/console.hpp"

namespace title {

// Builds the PALLER logo piece by piece, then " RESTARTTED" beneath it.
void show_splash(console::Console& con);

}  // namespace title
