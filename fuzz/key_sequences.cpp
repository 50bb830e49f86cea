// The key reader over any bytes, read in pieces of any size: the keys do not depend on how the
// bytes were cut into reads, no key comes of a byte that was no key's, and nothing is held once
// the escape delay has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "terminal/keys/terminal_keys.hpp"

namespace {

using terminal::KeyMeaning;
using terminal::KeyReader;
using terminal::KeySequence;

// An xterm's sequences in keypad mode, as its terminfo entry names them.
KeyReader reader() {
    std::vector<KeySequence> sequences = {
        {"\x1bOA", {KeyMeaning::Kind::extended, 72}},  {"\x1bOB", {KeyMeaning::Kind::extended, 80}},
        {"\x1bOP", {KeyMeaning::Kind::extended, 59}},  {"\x1b[21~", {KeyMeaning::Kind::extended, 68}},
        {"\x1b[2~", {KeyMeaning::Kind::extended, 82}}, {"\x1b[3~", {KeyMeaning::Kind::extended, 83}},
        {"\x7f", {KeyMeaning::Kind::plain, 8}},        {"\x1bOM", {KeyMeaning::Kind::plain, 13}},
        {"\x1b[Z", {KeyMeaning::Kind::extended, 15}},  {"\x1b[2", {KeyMeaning::Kind::extended, 99}},
    };
    return KeyReader(std::move(sequences));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = data[0] % 7 + 1;  // the first byte cuts the rest into reads
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<KeyMeaning> whole;
    KeyReader at_once = reader();
    at_once.feed(bytes, whole);
    at_once.give_up(whole);
    std::vector<KeyMeaning> pieces;
    KeyReader in_pieces = reader();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        in_pieces.feed(bytes.substr(at, piece), pieces);
    }
    in_pieces.give_up(pieces);
    if (whole != pieces || at_once.holding() || in_pieces.holding() || whole.size() > bytes.size()) {
        std::abort();
    }
    return 0;
}
