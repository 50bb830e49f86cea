// The time stopped, from the pauses in the program's running.
#include "terminal/stopped_time.hpp"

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

void StoppedTime::continued(Instant real) {
    if (pause_ended_ != 0 && real - pause_ended_ < counting_delay) {
        total_ += pause_ended_ - std::clamp(pause_sounding_until_, pause_began_, pause_ended_);
        continued_at_ = pause_ended_;
    } else {
        continued_at_ = real;  // too short to be seen: left in
    }
    pause_ended_ = 0;
}

}  // namespace terminal
