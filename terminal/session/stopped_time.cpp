// The time stopped, from the pauses in the program's running.
#include "terminal/session/stopped_time.hpp"

#include <algorithm>

namespace terminal {

void StoppedTime::running(Instant real) {
    if (real - last_running_ >= least_stop) {
        pause_began_ = last_running_;
        pause_ended_ = real;
        pause_sounding_until_ = sounding_until_;
    }
    last_running_ = std::max(last_running_, real);
}

void StoppedTime::continued(Instant real, bool stopped_itself) {
    // Better: A continue without a stop before it holds no pause.
    // While a tone sounds the speaker's thread runs every few milliseconds, so a pause in its
    // running is a stop; in silence nothing runs, and only the program's own stop is known.
    const bool sounding = pause_sounding_until_ > pause_began_;
    if (pause_ended_ != 0 && real - pause_ended_ < counting_delay && (sounding || stopped_itself)) {
        total_ += pause_ended_ - std::clamp(pause_sounding_until_, pause_began_, pause_ended_);
    }
    pause_ended_ = 0;
}

}  // namespace terminal
