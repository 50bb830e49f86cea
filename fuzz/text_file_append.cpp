// An append over any file: the old bytes stay but for a trailing end-of-text mark and the padding
// after it (more marks, NUL bytes) in the last 128 bytes, and the entry follows them whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/text_file.hpp"
#include "fuzz_file.hpp"
#include "sim/append_oracle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz_file(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string entry = "Fuzz Painolla " + std::to_string(size) + "\r\n" + std::string(size % 300, 'e');
    console::TextFile file;
    file.open_append(path);
    file.write(entry);
    file.close();
    if (file_contents(path) != sim::kept_by_append(bytes) + entry) {
        std::abort();
    }
    return 0;
}
