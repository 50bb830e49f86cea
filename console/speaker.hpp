// AudioSpeaker: the PC speaker on the sound card, through PortAudio: a square wave whose tone
// changes take effect at the moment they were asked for (plus the device's fixed latency), with
// the phase carried across a retune. No device: silence, and not one line of the audio stack's
// diagnostics on the terminal.
#pragma once

#include <memory>

#include "console/backend.hpp"

namespace console {

class AudioSpeaker final : public Speaker {
public:
    AudioSpeaker();
    AudioSpeaker(const AudioSpeaker&) = delete;
    AudioSpeaker& operator=(const AudioSpeaker&) = delete;
    ~AudioSpeaker() override;

    void tone(int hz) override;
    void silence() override;

    // False when no audio device could be opened, so every tone is silent.
    bool has_device() const;

private:
    struct State;
    // The state once PortAudio has started, which it does on a thread of its own.
    State& opened() const;

    std::unique_ptr<State> state_;
};

}  // namespace console
