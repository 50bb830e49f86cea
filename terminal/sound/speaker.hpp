// AudioSpeaker: the PC speaker as a stream to the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service), a square wave whose tone changes sound a fixed latency after the moments
// they belong to (terminal/sound/tone_queue.hpp). Between tones the stream is closed, so a silent game
// costs neither the server nor us anything; a server that goes away leaves the game silent until
// it is back. No server: libpulse is never loaded, and not one line of its diagnostics reaches the
// terminal.
//
// Through libpulse's asynchronous API on its threaded main loop, not libpulse-simple: a simple
// stream's writes block (a frozen server would hold the game, and an end signal with it), and so
// does its opening, which the speaker does at every tone after a rest. Not PortAudio: Debian's
// has no PulseAudio host, and its probe of the ALSA devices held the start and the end for
// seconds on a machine without one.
#pragma once

#include <memory>

#include "console/backend.hpp"
#include "terminal/session/system_clock.hpp"

namespace terminal {

class AudioSpeaker final : public console::Speaker {
public:
    // Speaks to the server that PULSE_SERVER names or that listens in the user's runtime folder
    // ($XDG_RUNTIME_DIR/pulse/native); with neither, it stays silent. Tones are stamped on
    // `clock`, the game's, so that a stop holds them as it holds the pauses.
    explicit AudioSpeaker(SystemClock& clock);
    AudioSpeaker(const AudioSpeaker&) = delete;
    AudioSpeaker& operator=(const AudioSpeaker&) = delete;
    ~AudioSpeaker() override;

    void tone_on(int hz, console::Instant late_by) override;
    void tone_off(console::Instant late_by) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace terminal
