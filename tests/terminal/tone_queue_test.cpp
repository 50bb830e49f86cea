// The hand-over between the game and the audio callback at the speaker's idle stop, through every
// interleaving of their steps: a change the game offers is played by the running stream or finds
// it stopped, never lost in a stream that ends and never the cause of stopping a live one.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "terminal/speaker.hpp"

namespace terminal {
namespace {

using Run = ToneQueue::Run;

// The callback's idle stop in three steps, each placed at a slot of the game's timeline: it finds
// the queue empty, says it means to stop, and looks once more.
struct IdleStop {
    std::array<int, 3> slot;
    int done = 0;
    bool gave_up = false;    // the queue was not empty: it plays on
    bool completed = false;  // the stream ends

    void step(ToneQueue& queue) {
        // clang-format off
        switch (done++) {
            case 0: gave_up = queue.front() != nullptr; break;
            case 1: gave_up = gave_up || !queue.begin_stop(); break;
            default: completed = queue.end_stop(); break;
        }
        // clang-format on
    }
    void run_to(ToneQueue& queue, int now) {
        while (done < 3 && !(done > 0 && gave_up) && slot[done] <= now) {
            step(queue);
        }
    }
    // Pa_StopStream waits for the last callback to return.
    void finish(ToneQueue& queue) { run_to(queue, 1 << 30); }
};

struct Outcome {
    std::vector<bool> offered;  // what offer() answered, in order, until the first restart
    bool restarted = false;
};

// The game offers `offers` changes to a playing, idle stream while the callback stops at the slots
// given; after an offer that finds the stream stopped, the game restarts it as the speaker does.
Outcome play(ToneQueue& queue, IdleStop& stop, int offers) {
    Outcome outcome;
    int now = 0;
    const auto between = [&] { stop.run_to(queue, ++now); };
    stop.run_to(queue, now);
    for (int k = 0; k < offers; ++k) {
        const bool played = queue.offer({static_cast<double>(k), 440.0}, between);
        between();
        if (!played) {
            stop.finish(queue);
            queue.restarted();
            outcome.restarted = true;
            EXPECT_EQ(queue.front(), nullptr) << "a change of the stopped stream outlived the restart";
            EXPECT_TRUE(queue.offer({static_cast<double>(k), 440.0}));
            return outcome;
        }
        outcome.offered.push_back(played);
    }
    stop.finish(queue);
    return outcome;
}

TEST(ToneQueue, EveryInterleavingOfOffersWithTheIdleStop) {
    constexpr int slots = 24;
    for (const int offers : {1, 2, 3}) {
        for (int a = 0; a <= slots; ++a) {
            for (int b = a; b <= slots; ++b) {
                for (int c = b; c <= slots; ++c) {
                    ToneQueue queue;
                    queue.restarted();
                    IdleStop stop{{a, b, c}};
                    const Outcome outcome = play(queue, stop, offers);
                    SCOPED_TRACE(testing::Message()
                                 << offers << " offers, stop steps at " << a << ' ' << b << ' ' << c);
                    if (stop.completed) {
                        // The stream ended: no change went to it, and the game took it over.
                        EXPECT_TRUE(outcome.offered.empty());
                        EXPECT_TRUE(outcome.restarted);
                    } else {
                        // The stream plays on: every change is queued for it and none restarted it.
                        EXPECT_FALSE(outcome.restarted);
                        EXPECT_EQ(outcome.offered.size(), static_cast<std::size_t>(offers));
                        EXPECT_EQ(queue.run(), Run::playing);
                        std::size_t queued = 0;
                        for (; queue.front() != nullptr; queue.pop()) {
                            EXPECT_EQ(queue.front()->at, static_cast<double>(queued));
                            ++queued;
                        }
                        EXPECT_EQ(queued, static_cast<std::size_t>(offers));
                    }
                }
            }
        }
    }
}

TEST(ToneQueue, StoppedStreamTakesNoChangeUntilRestartedAndDropsWhatItLeft) {
    ToneQueue queue;
    EXPECT_EQ(queue.run(), Run::stopped);
    EXPECT_FALSE(queue.offer({0.0, 440.0}));  // a new speaker starts its stream at the first tone

    queue.restarted();
    EXPECT_TRUE(queue.offer({1.0, 440.0}));
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front()->at, 1.0);
    queue.pop();
    // The callback means to stop just as the game pushes a change; the game takes the stream before
    // the callback looks again, so the stream ends with that change left in the queue.
    bool first = true;
    const auto stop_now = [&] {
        if (std::exchange(first, false)) {
            ASSERT_TRUE(queue.begin_stop());
        }
    };
    EXPECT_FALSE(queue.offer({2.0, 300.0}, stop_now));
    EXPECT_NE(queue.front(), nullptr);
    EXPECT_TRUE(queue.end_stop());
    EXPECT_EQ(queue.run(), Run::stopped);
    EXPECT_FALSE(queue.offer({3.0, 0.0}));

    queue.restarted();
    EXPECT_EQ(queue.front(), nullptr);  // nothing from the old run sounds at sample 0
    EXPECT_TRUE(queue.offer({4.0, 300.0}));
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front()->at, 4.0);

    // A start that fails leaves the stream stopped.
    queue.halted();
    EXPECT_FALSE(queue.offer({5.0, 300.0}));
}

TEST(ToneQueue, ChangesPastAStalledCallbackAreDroppedNotOverwritten) {
    ToneQueue queue;
    queue.restarted();
    for (int k = 0; k < 100; ++k) {
        EXPECT_TRUE(queue.offer({static_cast<double>(k), 440.0}));
    }
    std::size_t queued = 0;
    for (; queue.front() != nullptr; queue.pop()) {
        EXPECT_EQ(queue.front()->at, static_cast<double>(queued));
        ++queued;
    }
    EXPECT_EQ(queued, 64U);
}

}  // namespace
}  // namespace terminal
