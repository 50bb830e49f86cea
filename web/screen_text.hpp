// The text of the screen that a sighted player reads, for the page's text mirror (screen readers
// and tests): what stands in its background's colour and the shade, block and line art (with what
// they enclose on a row) are blanks.
#pragma once

#include <string>

#include "console/screen.hpp"

namespace web {

// Row `row` (1-based) as UTF-8, as wide as the screen, with the unreadable cells as spaces.
std::string readable_row_utf8(const console::Screen& screen, int row);

}  // namespace web
