// The image loader on any file: a LoadError, or an image whose every segment lies in flash or SRAM.
#include <vector>

#include "sim/elf/elf_image.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool inside(std::uint32_t address, std::size_t size, std::uint32_t base, std::uint32_t limit) {
    return address >= base && address - base <= limit && size <= limit - (address - base);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sim::ElfImage;
    try {
        const ElfImage image = ElfImage::parse(std::vector<std::uint8_t>(data, data + size), "fuzz.elf");
        for (const ElfImage::Segment& s : image.segments())
            FUZZ_CHECK(inside(s.address, s.bytes.size(), ElfImage::kFlashBase, ElfImage::kFlashSize) ||
                       inside(s.address, s.bytes.size(), ElfImage::kSramBase, ElfImage::kSramSize));
        image.loadedWord(0);
        image.symbolAt(image.entry());
        image.symbol("main");
    } catch (const sim::LoadError&) {}
    return 0;
}
