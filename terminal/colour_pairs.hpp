// ColourPairs: the terminal's colour pairs handed to the colour combinations that a picture uses.
// A terminal may have fewer pairs than the 16x8 PC combinations (xterm has 63 besides its own
// pair 0), so pairs go out as they are needed, and one that the last picture did not use is
// given to a new combination when none is free.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace terminal {

class ColourPairs {
public:
    // Pairs 1 to pairs - 1 are ours; pair 0 belongs to the terminal.
    explicit ColourPairs(int pairs);

    // A new picture: pairs used only by the pictures before it may be handed on.
    void begin_picture() { ++picture_; }

    struct Pair {
        int number;
        bool fresh;  // the caller defines it on the terminal before use
    };
    // The pair for terminal colours (foreground, background); nullopt when every pair is in use
    // by this picture.
    std::optional<Pair> pair_for(int foreground, int background);

private:
    struct Entry {
        std::pair<int, int> colours;
        std::uint64_t picture;
    };
    int capacity_;
    std::uint64_t picture_ = 1;
    std::vector<Entry> entries_;                 // entry i is pair i + 1
    std::map<std::pair<int, int>, int> number_;  // colours -> pair
};

}  // namespace terminal
