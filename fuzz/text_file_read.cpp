// The DOS text file reader over any file: every line read ends, the text it gives is in the
// file, and past the end (or a mark) every read is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/text_file.hpp"
#include "fuzz_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int max = data[0];  // the first byte is the longest line asked for
    const auto path = fuzz_file(data + 1, size - 1);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    console::TextFile file;
    file.open_read(path);
    std::size_t total = 0;
    for (std::size_t lines = 0; lines <= bytes.size(); ++lines) {
        const std::string line = file.read_line(max);
        if (line.size() > static_cast<std::size_t>(max) || line.find('\r') != std::string::npos ||
            line.find('\x1a') != std::string::npos || bytes.find(line) == std::string::npos) {
            std::abort();
        }
        total += line.size();
    }
    // Every line has been read by now: only the end is left.
    if (total > bytes.size() || file.read_char() != 26 || !file.read_line(255).empty()) {
        std::abort();
    }
    file.close();
    return 0;
}
