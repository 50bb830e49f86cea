// Typed bytes through the UTF-8 decoder and the key table: no byte sequence crashes them, and a
// control byte comes only from a control character, never from a glyph.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/cp437.hpp"
#include "console/typed_key.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::Utf8Decoder decoder;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = decoder.feed(data[i]);
        if (!c) {
            continue;
        }
        if (*c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) {
            std::abort();  // no such character
        }
        const console::KeyMeaning key = console::key_from_character(*c);
        const bool control =
            key.kind == console::KeyMeaning::Kind::plain && (key.code < 32 || key.code == 127);
        if (control && *c >= 0x80) {
            std::abort();  // a glyph became a control key
        }
    }
    return 0;
}
