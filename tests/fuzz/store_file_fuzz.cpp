// The memory files' loader on any file: a StoreFileError, or the payload the file holds, which
// saved again gives back the very same file.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/input/store_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/store-file-fuzz-" + std::to_string(::getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A store of whatever size the file has, so that the header's own checks decide.
    const std::size_t payload = size > sim::StoreFile::kHeaderBytes ? size - sim::StoreFile::kHeaderBytes : 0;
    const sim::StoreFile store(path, "EEPROM", payload);
    try {
        const std::optional<std::vector<std::uint8_t>> loaded = store.load();
        FUZZ_CHECK(loaded && loaded->size() == payload);
        store.save(*loaded);
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> again{std::istreambuf_iterator<char>(in), {}};
        FUZZ_CHECK(again == std::vector<std::uint8_t>(data, data + size));
    } catch (const sim::StoreFileError&) {}
    std::remove(path.c_str());
    return 0;
}
