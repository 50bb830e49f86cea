// Tone changes to the page's Web Audio speaker, stamped with the page's clock.
#include "web/web_speaker.hpp"

#include "web/page_bridge.hpp"

namespace web {

namespace {
double now_ms(console::Clock& clock) { return static_cast<double>(clock.now()) / 1e6; }
}  // namespace

void WebSpeaker::tone_on(int hz) { page::tone(hz, now_ms(clock_)); }

void WebSpeaker::tone_off() { page::tone(0, now_ms(clock_)); }

}  // namespace web
