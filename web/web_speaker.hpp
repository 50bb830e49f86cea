// WebSpeaker: the PC speaker as a Web Audio square wave. Each tone change is stamped with the
// page's clock at the moment it belongs to, and the page places it on the audio clock at that
// moment plus a fixed latency, so every note lasts exactly as long as the pause that it sounds
// through.
#pragma once

#include "console/backend.hpp"

namespace web {

class WebSpeaker final : public console::Speaker {
public:
    explicit WebSpeaker(console::Clock& clock) : clock_(clock) {}

    void tone_on(int hz, console::Instant late_by) override;
    void tone_off(console::Instant late_by) override;

private:
    console::Clock& clock_;
};

}  // namespace web
