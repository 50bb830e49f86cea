// Colour pairs handed out as pictures need them.
#include "terminal/colour_pairs.hpp"

#include <algorithm>

namespace terminal {

// With 0 or 1 pairs the capacity is 0, and pair_for then finds neither a free pair nor an old one
// to give.
ColourPairs::ColourPairs(int pairs) : capacity_(std::max(pairs - 1, 0)) {}

std::optional<ColourPairs::Pair> ColourPairs::pair_for(int foreground, int background) {
    const std::pair<int, int> colours{foreground, background};
    if (const auto found = number_.find(colours); found != number_.end()) {
        // The current picture's stamp keeps this pair from being handed on until begin_picture()
        // is called again.
        entries_[static_cast<std::size_t>(found->second - 1)].picture = picture_;
        return Pair{found->second, false};
    }
    if (static_cast<int>(entries_.size()) < capacity_) {
        entries_.push_back({colours, picture_});
        const int number = static_cast<int>(entries_.size());
        number_.emplace(colours, number);
        return Pair{number, true};
    }
    const auto oldest =
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.picture < b.picture; });
    // When even the smallest stamp is the current picture's, so are all the others.
    if (oldest == entries_.end() || oldest->picture == picture_) {
        return std::nullopt;
    }
    // The old combination must leave the map, or looking it up would still lead to a pair that now
    // has other colours.
    number_.erase(oldest->colours);
    *oldest = {colours, picture_};
    const int number = static_cast<int>(oldest - entries_.begin()) + 1;
    number_.emplace(colours, number);
    return Pair{number, true};
}

}  // namespace terminal
