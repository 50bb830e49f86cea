// The speaker's tone changes placed on the stream's samples: a fixed latency after the stamp of the
// anchor, each note exactly as long as the game meant however the server cuts up its requests; a
// change that comes late moves the anchor; the stream rests once the last tone has played; after a
// stall the track goes on from what the game asks now; and the queue between the game and the
// server's thread keeps its order, and keeps the newest change when it overflows.
#include "terminal/sound/tone_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <thread>
#include <vector>

namespace terminal {
namespace {

constexpr double track_rate = 48000.0;
constexpr double latency = 0.015;  // 720 samples
constexpr double margin = 0.005;   // 240 samples

// The runs of sound [first, end) in `samples`.
std::vector<std::pair<std::size_t, std::size_t>> sounds(const std::vector<float>& samples) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0F && (i == 0 || samples[i - 1] == 0.0F)) {
            runs.emplace_back(i, samples.size());
        } else if (samples[i] == 0.0F && i > 0 && samples[i - 1] != 0.0F) {
            runs.back().second = i;
        }
    }
    return runs;
}

// Renders `count` samples in the uneven pieces a server asks for.
void render(ToneTrack& track, ToneQueue& queue, std::vector<float>& out, std::size_t count) {
    static constexpr std::size_t pieces[] = {120, 37, 480, 1, 256, 999};
    for (std::size_t done = 0, i = 0; done < count; ++i) {
        std::vector<float> piece(std::min(pieces[i % 6], count - done));
        track.render(piece, queue);
        out.insert(out.end(), piece.begin(), piece.end());
        done += piece.size();
    }
}

TEST(ToneTrack, NotesSoundALatencyAfterTheAnchorAndLastExactlyTheirTime) {
    ToneTrack track(track_rate, latency, margin);
    ToneQueue queue;
    std::vector<float> out;
    queue.push({10.0, 300.0});  // a fresh stream: the first change sounds after the whole latency
    render(track, queue, out, 300);
    queue.push({10.1, 400.0});  // asked for later than its stamp: it still keeps the anchor's time
    queue.push({10.25, 0.0});
    queue.push({10.3, 500.0});
    queue.push({10.31, 0.0});
    render(track, queue, out, 20000);
    using Run = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(sounds(out), (std::vector<Run>{{720, 720 + 12000}, {720 + 14400, 720 + 14880}}));
}

TEST(ToneTrack, ALateChangeIsTheNewAnchorAMarginAfterWhatWasWritten) {
    ToneTrack track(track_rate, latency, margin);
    ToneQueue queue;
    std::vector<float> out;
    queue.push({10.0, 300.0});
    queue.push({10.1, 0.0});
    render(track, queue, out, 10000);
    // Stamped before what was written (a stop, an underrun): the tune goes on from here, its
    // notes as long as they were.
    queue.push({10.05, 400.0});
    queue.push({10.15, 0.0});
    queue.push({10.2, 450.0});
    queue.push({10.3, 0.0});
    render(track, queue, out, 20000);
    using Run = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(sounds(out), (std::vector<Run>{{720, 5520}, {10240, 15040}, {17440, 22240}}));
}

// A change stamped a hair before the one it follows (two changes of one moment, each read off the
// clock a few microseconds apart) sounds at once, without a silence between or a move of the tune.
TEST(ToneTrack, AChangeLateByLessThanTheMarginSoundsAtOnceAndTheTuneKeepsItsTime) {
    ToneTrack track(track_rate, latency, margin);
    ToneQueue queue;
    std::vector<float> out;
    queue.push({10.0, 300.0});
    queue.push({10.1, 0.0});                       // due on sample 5520
    queue.push({10.1 - 1.5 / track_rate, 400.0});  // due a sample or two earlier
    queue.push({10.2, 0.0});
    render(track, queue, out, 12000);
    using Run = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(sounds(out), (std::vector<Run>{{720, 10320}}));
}

// A silence and the tune's first note again, asked for at the end of one pause and each stamped off
// the clock a few microseconds later: whichever sample boundary falls between the two stamps, the
// second playing begins on the very sample on which the first ended.
TEST(ToneTrack, ASilenceAndATuneOfOneMomentLeaveNoSampleBetweenThem) {
    for (const double apart : {0.0, 0.4 / track_rate, 1.0 / track_rate, 3.0 / track_rate, 0.0002}) {
        ToneTrack track(track_rate, latency, margin);
        ToneQueue queue;
        std::vector<float> out;
        queue.push({10.0, 300.0});
        queue.push({10.1 + 0.3 / track_rate, 0.0});
        queue.push({10.1 + 0.3 / track_rate + apart, 225.0});
        queue.push({10.2, 0.0});
        render(track, queue, out, 12000);
        using Run = std::pair<std::size_t, std::size_t>;
        EXPECT_EQ(sounds(out), (std::vector<Run>{{720, 10320}})) << apart;
    }
}

TEST(ToneTrack, RestsOnlyOnceTheLastToneHasPlayedAndNoChangeWaits) {
    ToneTrack track(track_rate, latency, margin);
    ToneQueue queue;
    std::vector<float> out;
    queue.push({1.0, 300.0});
    queue.push({1.01, 0.0});  // sounds from 720 to 1200
    render(track, queue, out, 1000);
    EXPECT_FALSE(track.rested(queue));  // the tone still sounds
    render(track, queue, out, 1919 - 1000);
    EXPECT_FALSE(track.rested(queue));  // its last sample is still in the server
    render(track, queue, out, 1);
    EXPECT_TRUE(track.rested(queue));
    queue.push({1.5, 0.0});
    EXPECT_FALSE(track.rested(queue));  // a change waits
    // A new stream after the rest, opened at 2.0 s for a tone asked for 3 ms before: it sounds a
    // latency after its moment all the same. One asked for too long before is late: it sounds a
    // latency after the stream's start.
    for (const auto& [asked, heard] : {std::pair{1.997, std::size_t{576}}, {1.9, std::size_t{720}}}) {
        track.restart(2.0);
        while (!queue.empty()) {
            queue.pop();
        }
        queue.push({asked, 300.0});
        std::vector<float> again;
        render(track, queue, again, 1000);
        ASSERT_FALSE(sounds(again).empty());
        EXPECT_EQ(sounds(again).front().first, heard) << asked;
    }
}

// A server stalled for as long as 70 changes: the 64 the queue holds in order, then the newest of
// those that came while it was full (the tune's last silence), and nothing more; once the taker
// has caught up, the queue takes changes again.
TEST(ToneQueue, KeepsItsOrderAndTheLastChangeWinsWhenFull) {
    ToneQueue queue;
    for (int i = 0; i < 70; ++i) {
        queue.push({static_cast<double>(i), i == 69 ? 0.0 : 100.0});
    }
    std::vector<double> taken;
    for (const ToneChange* change = queue.front(); change != nullptr; change = queue.front()) {
        taken.push_back(change->at);
        queue.pop();
    }
    std::vector<double> expected(64);
    std::iota(expected.begin(), expected.end(), 0.0);
    expected.push_back(69);
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(queue.empty());
    queue.push({99.0, 0.0});
    queue.push({100.0, 300.0});
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front()->at, 99.0);
    queue.pop();
    EXPECT_EQ(queue.front()->at, 100.0);
    queue.pop();
    EXPECT_TRUE(queue.empty());
}

// The game's thread pushes while the server's takes, now and then stalling long enough to fill
// the queue: whatever the two threads' timing, every change is taken at most once and in order,
// and the last one taken is the last one pushed.
TEST(ToneQueue, TwoThreadsTakeEachChangeOnceInOrderAndTheLastOneLast) {
    constexpr int pushes = 200'000;
    ToneQueue queue;
    std::atomic<bool> done = false;
    std::thread game([&] {
        for (int i = 1; i <= pushes; ++i) {
            queue.push({static_cast<double>(i), 100.0});
        }
        done = true;
    });
    double last = 0.0;
    bool in_order = true;
    for (int round = 0;; ++round) {
        const bool ended = done;  // read before the last look: nothing is pushed after it
        if (round % 1000 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a stall
        }
        for (const ToneChange* change = queue.front(); change != nullptr; change = queue.front()) {
            in_order = in_order && change->at > last;
            last = change->at;
            queue.pop();
        }
        if (ended) {
            break;
        }
    }
    game.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(last, pushes);
}

// The server stalls mid-tune (no sample asked for) while the game plays on through a hundred
// notes: when it asks again, the track takes what the game asked up to now at once and goes on
// from the game's tone of now, its next change a margin after what is written; it plays nothing
// of the stall late. The tune's last silence is silence at once; a beep asked during the stall
// sounds from the first sample.
TEST(ToneTrack, AfterAStallItTakesWhatTheGameAsksNowAndPlaysNothingOfTheStallLate) {
    struct Case {
        double last_hz;  // what the game asks for at the end of the stall
        std::vector<std::pair<std::size_t, std::size_t>> heard;
    };
    for (const Case& c : {Case{0.0, {{240, 5040}}}, Case{350.0, {{0, 5040}}}}) {
        SCOPED_TRACE(c.last_hz);
        ToneTrack track(track_rate, latency, margin);
        ToneQueue queue;
        std::vector<float> before;
        queue.push({10.0, 440.0});
        render(track, queue, before, 2000);
        for (int note = 1; note <= 100; ++note) {  // three seconds of a trill, overflowing the queue
            queue.push({10.0 + 0.03 * note, note % 2 == 0 ? 440.0 : 550.0});
        }
        queue.push({13.1, c.last_hz});
        track.take_until(queue, 13.2);
        track.retime();
        queue.push({13.3, 500.0});  // the new anchor, a margin after what was written
        queue.push({13.4, 0.0});
        std::vector<float> after;
        render(track, queue, after, 12000);
        using Run = std::pair<std::size_t, std::size_t>;
        EXPECT_EQ(sounds(after), (std::vector<Run>(c.heard.begin(), c.heard.end())));
        EXPECT_TRUE(queue.empty());
    }
}

// A stream slow to open (a stalled server): a tone the game still holds, asked for long before
// the stream was ready, sounds from its first sample instead of being lost with the changes of a
// tune long gone.
TEST(ToneTrack, ANewStreamStartsWithTheToneTheGameStillHolds) {
    ToneTrack track(track_rate, latency, margin);
    ToneQueue queue;
    queue.push({1.0, 300.0});
    queue.push({1.1, 0.0});
    queue.push({1.2, 400.0});
    track.restart(5.0);
    track.take_until(queue, 5.0 - 0.2);
    std::vector<float> out;
    render(track, queue, out, 2000);
    using Run = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(sounds(out), (std::vector<Run>{{0, 2000}}));
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace terminal
