// An append over any file: the old bytes stay but for a trailing end-of-text mark and the padding
// after it (more marks, NUL bytes) in the last 128 bytes, and the entry follows them whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/text_file.hpp"
#include "fuzz_file.hpp"

namespace {

// What an append keeps of `bytes`, said another way: the trailing run of marks and NULs within
// the last 128 bytes goes from its first mark on.
std::string kept(const std::string& bytes) {
    const std::size_t reach = bytes.size() - std::min<std::size_t>(bytes.size(), 128);
    std::size_t padding = bytes.size();
    while (padding > reach && (bytes[padding - 1] == '\x1a' || bytes[padding - 1] == '\0')) {
        --padding;
    }
    const std::size_t mark = bytes.find('\x1a', padding);
    return bytes.substr(0, mark == std::string::npos ? bytes.size() : mark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz_file(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string entry = "Fuzz Painolla " + std::to_string(size) + "\r\n" + std::string(size % 300, 'e');
    console::TextFile file;
    file.open_append(path);
    file.write(entry);
    file.close();
    if (file_contents(path) != kept(bytes) + entry) {
        std::abort();
    }
    return 0;
}
