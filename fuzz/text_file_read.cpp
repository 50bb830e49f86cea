// The DOS text file reader over any file, in reads of any size: every line read ends, the text it
// gives is in the file, and past the end (or a mark) every read is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/text_file.hpp"
#include "sim/memory_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int max = data[0];  // the first byte is the longest line asked for
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    sim::MemoryStore store;
    store.put("enkka.dat", bytes);
    store.faults.read_piece =
        data[1] == 0 ? store.faults.read_piece : data[1];  // the second, the longest read
    console::TextFile file;
    file.open_read(store, "enkka.dat");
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
