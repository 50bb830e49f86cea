// GameTimeClock: a clock whose time of day is the start's moved on by a game's clock, so that a
// game's draws follow from its start and its keys alone, as in a replay of its record. The
// terminal and the page give it to the Console of a game they play.
#pragma once

#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/game_record.hpp"

namespace console {

class GameTimeClock final : public Clock {
public:
    explicit GameTimeClock(Clock& real) : real_(real), start_(real.time_of_day()) {}

    // The Console whose game's clock moves the time of day on; until then it is the start's.
    void follow(const Console& con) { game_ = &con; }

    Instant now() override { return real_.now(); }
    TimeOfDay time_of_day() override {
        return game_ != nullptr ? time_after(start_, game_->game_ms()) : start_;
    }

private:
    Clock& real_;
    TimeOfDay start_;
    const Console* game_ = nullptr;
};

}  // namespace console
