// Replay: a recorded game shown again on a display. The game runs on the record's clock, which the
// replay moves on as the game's pauses and key waits ask, sleeping on the display `speed` times
// faster than they say; the keys and the start's time of day are the record's, and each tone sounds
// at the real moment of its moment on the record's clock, however late the display woke. The
// player's keys are dropped, except Ctrl-Break, which ends the replay at once. The Console that
// plays on it follows its record (Console::follow_record), which seeds the draws and checks the
// game's checkpoints.
#pragma once

#include <cstddef>
#include <optional>

#include "console/backend.hpp"
#include "console/game_record.hpp"

namespace console {

class Replay final : public Display, public Clock, public Speaker {
public:
    // `shown_on`, `heard_on` and `real_clock`: the display the game is seen on, the speaker it is
    // heard on and the clock it sleeps by.
    Replay(Display& shown_on, Speaker& heard_on, Clock& real_clock, GameRecord record, int speed);

    void present(const Screen& screen) override;
    void bell() override;
    void collect(KeyQueue& keys) override;
    // Once the record's end has come, a game that would wait on ends with the record's status.
    void wait(KeyQueue& keys, Instant deadline) override;
    bool take_break() override;
    void end_if_asked() override;
    Instant now() override;
    // The game's clock on the record's: the Console takes the draws' readings from the record.
    TimeOfDay time_of_day() override;
    std::optional<LocalDate> date() override;
    // The record replayed, for the Console to follow.
    const GameRecord& record() const { return record_; }
    void tone_on(int hz, Instant late_by) override;
    void tone_off(Instant late_by) override;

private:
    void drop_the_players_keys();
    void deliver(KeyQueue& keys);
    Instant real_moment(Instant at) const;  // the real moment of a moment on the record's clock
    Instant late_by(Instant late_on_record);

    Display& shown_on_;
    Speaker& heard_on_;
    Clock& real_clock_;
    GameRecord record_;
    Instant speed_;
    RecordedKeys::const_iterator next_key_;
    bool break_due_ = false;
    Instant now_ = 0;  // on the record's clock
    // A moment of the record's clock and the real moment it was shown at; a hold of the display
    // (a terminal too small) moves the real one on.
    Instant anchor_ = 0;
    Instant real_anchor_;
    Instant held_;
};

}  // namespace console
