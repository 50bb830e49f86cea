// Searching the start time of day for wanted draws.
#include "sim/seed_search.hpp"

#include <stdexcept>

#include "console/random.hpp"

namespace sim {

// Tries the hundredths of a second of one day from noon, at most 8,640,000 starts, and returns the
// first that fits. Each draw gets a fresh generator, reseeded from the clock at its own moment, so
// no draw depends on another. An empty list gives noon.
SimOptions start_for(const std::vector<WantedDraw>& draws) {
    const console::TimeOfDay noon{12, 0, 0, 0};
    for (SimMs offset = 0; offset < 24LL * 60 * 60 * 1000; offset += 10) {
        const console::TimeOfDay start = time_after(noon, offset);
        bool all = true;
        for (const WantedDraw& wanted : draws) {
            console::RandomGenerator generator;
            generator.reseed(console::pc_clock_time(time_after(start, wanted.at_ms)));
            if (generator.below(wanted.n) != wanted.result) {
                all = false;
                break;
            }
        }
        if (all) {
            return SimOptions{.start = start};
        }
    }
    throw std::runtime_error("no start time of day gives these draws");
}

}  // namespace sim
