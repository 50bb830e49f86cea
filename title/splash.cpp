// The splash (in progress).
#include "title/splash.hpp"

namespace title {

void show_splash(console::Console& /*con*/) {}

}  // namespace title
