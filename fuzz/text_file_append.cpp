// An append over any file, on a store that may take short writes, fill up or refuse the sync: the
// old bytes stay but for a trailing end-of-text mark and the padding after it (more marks, NUL
// bytes) in the last 128 bytes and half an entry, and the entry follows them whole; or, when the
// store fails, the file is byte for byte as it was, and unlocked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "console/text_file.hpp"
#include "sim/append_oracle.hpp"
#include "sim/memory_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte is the store's faults: the low three bits the longest write (none: any), the
    // next four the room on the disk (15: no end), the top bit a refused sync.
    const unsigned faults = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string entry = "Fuzz Painolla " + std::to_string(size) + "\r\n" + std::string(size % 300, 'e');
    sim::MemoryStore store;
    store.put("enkka.dat", bytes);
    if ((faults & 7U) != 0) {
        store.faults.write_piece = faults & 7U;
    }
    if (((faults >> 3) & 15U) != 15) {
        store.faults.room = 20 * ((faults >> 3) & 15U);
    }
    store.faults.refuse_sync = (faults & 128U) != 0;
    console::TextFile file;
    file.open_append(store, "enkka.dat");
    file.write(entry);
    bool kept = true;
    try {
        file.close();
    } catch (const console::FileError&) {
        kept = false;
    }
    const std::string& after = store.contents();
    if (after != (kept ? sim::kept_by_append(bytes) + entry : bytes) || store.file("enkka.dat").locked) {
        std::abort();
    }
    return 0;
}
