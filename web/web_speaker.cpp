// Tone changes to the page's Web Audio speaker, stamped with the page's clock.
#include "web/web_speaker.hpp"

#include "web/page_bridge.hpp"

namespace web {

namespace {
// The page's clock at the moment the change belongs to.
double moment_ms(console::Clock& clock, console::Instant late_by) {
    return static_cast<double>(clock.now() - late_by) / 1e6;
}
}  // namespace

void WebSpeaker::tone_on(int hz, console::Instant late_by) {
    page::tone(console::speaker_frequency(hz), moment_ms(clock_, late_by));
}

void WebSpeaker::tone_off(console::Instant late_by) { page::tone(0, moment_ms(clock_, late_by)); }

}  // namespace web
