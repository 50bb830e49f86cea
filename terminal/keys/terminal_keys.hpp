// What the bytes from a terminal mean to the PC: escape sequences become extended keys or none,
// characters (UTF-8, or the locale's own character set) become CP437 bytes, and Ctrl-C and Ctrl-Z
// are Ctrl-Break and suspend.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.hpp"
#include "console/typed_key.hpp"

namespace terminal {

using console::Byte;

using console::KeyMeaning;

// The terminfo capabilities of the keys that the PC has, and what each is.
struct TerminfoKey {
    const char* capability;
    KeyMeaning meaning;
};
extern const std::array<TerminfoKey, 27> terminfo_keys;

struct KeySequence {
    std::string bytes;
    KeyMeaning meaning;
};

// What a complete escape sequence means when the terminfo entry does not name it: xterm's keys
// with modifiers (CSI 1;5C, CSI 24;2~, SS3 2P), the VT220's and rxvt's keys (CSI 1~ ... 24~,
// rxvt's $ ^ @ for Shift, Ctrl and both), the Linux console's F1-F5 (CSI [A ... [E) and Shift-Tab.
// `sequence` runs from the Esc to its final byte. Anything else is no key.
KeyMeaning key_from_sequence(std::string_view sequence);

// A character decoder for the terminal's character set: the character that a byte completes.
using CharacterDecoder = std::function<std::optional<char32_t>(Byte)>;

// Turns the bytes that a terminal sends into keys. An escape sequence is read by its grammar
// (CSI and SS3: parameter bytes, intermediate bytes, a final byte; Esc and a character: Alt with
// that key), so that every complete sequence is one key or none, whatever its length: the terminfo
// entry's sequences first, then key_from_sequence. A mouse report's three bytes go with it. An
// OSC, DCS, APC or PM string (Esc ], P, _ or ^) is dropped whole, to its BEL or ST (Esc \), however
// many feeds it takes; none of its bytes is kept, and one that runs past longest_control_string
// without its end is given up on, its next bytes read afresh. When
// the escape delay passes with a sequence begun, give_up() ends it: a lone Esc is the Esc key,
// Esc O is Alt-O (Esc ], P, _ and ^ with nothing after them Alt with that
// key), a sequence or string cut short is no key. Feeds of any size, so that a long paste is read
// in large blocks.
class KeyReader {
public:
    static constexpr std::size_t longest_control_string = 64 * 1024;

    // The earlier of two sequences with the same bytes counts. Characters in UTF-8 unless told.
    explicit KeyReader(std::vector<KeySequence> sequences, CharacterDecoder characters = {});

    void feed(std::string_view bytes, std::vector<KeyMeaning>& keys);
    bool holding() const { return phase_ != Phase::none; }
    void give_up(std::vector<KeyMeaning>& keys);

private:
    enum class Phase {
        none,
        escape,
        csi,
        csi_intermediate,
        linux_function,
        ss3,
        mouse,
        control_string,
        string_escape
    };

    void feed_byte(Byte b, std::vector<KeyMeaning>& keys);
    void string_byte(Byte b, std::vector<KeyMeaning>& keys);
    void escape_byte(Byte b, std::vector<KeyMeaning>& keys);
    void sequence_byte(Byte b, std::vector<KeyMeaning>& keys);
    void complete(std::vector<KeyMeaning>& keys);
    void drop();
    void character(Byte b, std::vector<KeyMeaning>& keys);

    std::vector<KeySequence> sequences_;
    Phase phase_ = Phase::none;
    std::string held_;              // the sequence so far (its first bytes only, when very long)
    int mouse_bytes_left_ = 0;      // of a mouse report, after its CSI M
    std::size_t string_bytes_ = 0;  // of a control string's body so far
    CharacterDecoder characters_;
};

}  // namespace terminal
