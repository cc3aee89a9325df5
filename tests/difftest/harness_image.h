#pragma once
// The harness image with streams in its slots: the built harness ELF file, its state table and
// slots patched in place, so that the reference emulator and the core load the very same file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/difftest/stream.h"

namespace difftest {

class HarnessImage {
public:
    // Reads the harness ELF and finds its symbols and loadable segments.
    explicit HarnessImage(const std::string& path);

    static constexpr std::size_t kMaxStreams = 200;
    // The image running these streams (at most kMaxStreams), as an ELF file.
    std::vector<std::uint8_t> build(std::span<const Stream> streams) const;
    // Where stream `index`'s first instruction lands (after the slot's loader).
    std::uint32_t streamAddress(std::size_t index) const;

private:
    struct Segment {
        std::uint32_t address, offset, size;
    };
    void patch(std::vector<std::uint8_t>& file, std::uint32_t address, std::span<const std::uint8_t> bytes) const;

    std::vector<std::uint8_t> file_;
    std::vector<Segment> segments_;
    std::uint32_t count_ = 0, states_ = 0, slots_ = 0, dump_ = 0;
};

}  // namespace difftest
