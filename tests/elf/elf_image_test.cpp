// Loading firmware images: what is taken from the file and every way a file can be refused.
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

// Reads the whole file in binary. The braces pick the iterator-range constructor, because an
// iterator cannot become a byte. A file that cannot be opened gives an empty vector rather than an
// exception, so callers see a missing file as zero bytes.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies four bytes with memcpy because `at` need not be aligned. The bytes are taken in the
// host's order, which matches the file's fields on a little-endian host. There is no range check:
// the caller must keep at + 4 within the buffer.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// The counterpart of get32, with the same precondition: it overwrites four bytes in place and
// never changes the file's length.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Offset of the program header of the loadable segment at physical address `paddr`.
std::size_t loadHeaderAt(const std::vector<std::uint8_t>& b, std::uint32_t paddr) {
    // In a 32-bit ELF header, the word at 28 is the offset of the program headers and the
    // half-word at 44 is their number, low byte first.
    const std::uint32_t phoff = get32(b, 28);
    const std::uint16_t phnum = static_cast<std::uint16_t>(b[44] | b[45] << 8);
    for (std::size_t i = 0; i < phnum; ++i) {
        const std::size_t ph = phoff + 32 * i;
        // Within a 32-byte program header, offset 0 is the type (1 is PT_LOAD), 12 the physical
        // address and 16 the size in the file. Requiring a size above 0 passes over a segment that
        // only reserves memory.
        if (get32(b, ph) == 1 && get32(b, ph + 12) == paddr && get32(b, ph + 16) > 0) return ph;
    }
    // The damage functions run before the test's try block, so this exception fails the test
    // instead of passing for a refusal.
    throw std::runtime_error("no such segment");
}

// Offset of the program header of a loadable segment with contents other than the one at 0.
std::size_t otherLoadHeader(const std::vector<std::uint8_t>& b) {
    const std::uint32_t phoff = get32(b, 28);
    const std::uint16_t phnum = static_cast<std::uint16_t>(b[44] | b[45] << 8);
    for (std::size_t i = 0; i < phnum; ++i) {
        const std::size_t ph = phoff + 32 * i;
        // Takes the first match in header order. Address 0 is excluded because that is the segment
        // holding the vector table.
        if (get32(b, ph) == 1 && get32(b, ph + 12) != 0 && get32(b, ph + 16) > 0) return ph;
    }
    throw std::runtime_error("no second segment");
}

// Offset of the program header of the zero-filled segment (.bss: nothing in the file).
std::size_t zeroFilledHeader(const std::vector<std::uint8_t>& b) {
    const std::uint32_t phoff = get32(b, 28);
    const std::uint16_t phnum = static_cast<std::uint16_t>(b[44] | b[45] << 8);
    for (std::size_t i = 0; i < phnum; ++i) {
        const std::size_t ph = phoff + 32 * i;
        // Offset 20 is the size in memory; with nothing in the file and something in memory, the
        // loader has only zeros to provide.
        if (get32(b, ph) == 1 && get32(b, ph + 16) == 0 && get32(b, ph + 20) > 0) return ph;
    }
    throw std::runtime_error("no zero-filled segment");
}

// The segment's addresses in memory and for loading set to `address`.
void moveSegment(std::vector<std::uint8_t>& b, std::size_t ph, std::uint32_t address) {
    // Offset 8 is the virtual address and 12 the physical one. Both are changed so that the
    // segment has no address left in its old place.
    put32(b, ph + 8, address);
    put32(b, ph + 12, address);
}

TEST(ElfImage, TakesSegmentsAtTheirLoadAddressAndSymbols) {
    const ElfImage image = ElfImage::load(imagePath("sample"));
    // `__data_load__` is where the initialised data is stored in flash, `__data_start__` where it
    // lives at run time. A variable's stored copy has the same offset from both: one 4 bytes after
    // `__data_start__` is found at `__data_load__` + 4.
    const std::uint32_t dataLoad = *image.symbol("__data_load__");
    const std::uint32_t delay = *image.symbol("delay");
    ASSERT_GE(delay, ElfImage::kSramBase);
    // The initial value of `delay` is in flash at its load address, not in SRAM.
    EXPECT_EQ(image.loadedWord(dataLoad + (delay - *image.symbol("__data_start__"))), 1000u);
    // The image holds only what the file loads, so the run-time address reads as 0: copying the
    // value there is left to the firmware's start-up code.
    EXPECT_EQ(image.loadedWord(delay), 0u);
    for (const ElfImage::Segment& s : image.segments())
        EXPECT_LT(s.address, ElfImage::kFlashSize) << "every loaded byte of sample lives in flash";

    // Word 1 of the vector table is the reset vector. Its bit 0 marks Thumb code and is not part
    // of the address, so it is masked off before comparing.
    EXPECT_EQ(image.loadedWord(4) & ~1u, *image.symbol("ResetISR"));
    const std::uint32_t main = *image.symbol("main");
    EXPECT_EQ(image.symbolAt(main), "main");
    // An address inside a function, not just its first, must resolve to that function's name.
    EXPECT_EQ(image.symbolAt(main + 2), "main");
    EXPECT_EQ(image.symbolAt(*image.symbol("FaultISR")), "FaultISR");
    EXPECT_EQ(image.symbolAt(ElfImage::kSramBase), "") << "data is no function";
    ASSERT_TRUE(image.symbol("pui32Stack"));
    EXPECT_EQ(image.findSymbol("pui32Stack")->size, 512u);
    EXPECT_FALSE(image.symbol("no_such_symbol"));
}

// One way to spoil a good image: `damage` gets its own copy of the bytes and returns the file to
// parse, and `message` is a part of the error text expected, not the whole of it.
struct Refusal {
    const char* name;
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> damage;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
// without it, the struct would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name << " (\"" << r.message << "\")"; }

class ElfRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ElfRefusal, SaysWhatIsWrong) {
    const std::vector<std::uint8_t> file = GetParam().damage(fileBytes(imagePath("sample")));
    try {
        ElfImage::parse(file, "image.elf");
        // Reached only if parse returns without throwing; FAIL records the failure and leaves the
        // test.
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        // rfind with position 0 can match only at the start, so the message must open with the
        // name that was given to parse.
        EXPECT_EQ(std::string(e.what()).rfind("image.elf: ", 0), 0u) << e.what();
    }
}

// The last lambda turns `name` into the end of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ElfRefusal,
    ::testing::Values(Refusal{"Text",
                              [](auto) {
                                  return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'};
                              },
                              "not an ELF file"},
                      Refusal{"Empty", [](auto) { return std::vector<std::uint8_t>{}; }, "not an ELF file"},
                      Refusal{"HostProgram", [](auto) { return fileBytes("/proc/self/exe"); },
                              "64-bit ELF file (x86-64)"},
                      Refusal{"OtherMachine",
                              [](auto b) {
                                  b[18] = 3;  // EM_386
                                  b[19] = 0;
                                  return b;
                              },
                              "32-bit ELF file for x86 (i386), not ARM"},
                      Refusal{"ProgramHeaderSize",
                              [](auto b) {
                                  // Changing the low byte is enough: the size is 32 in a 32-bit
                                  // file, so the high byte is already 0 and the field reads 56.
                                  b[42] = 56;  // e_phentsize of a 64-bit file
                                  return b;
                              },
                              "program headers of 56 bytes, not 32"},
                      Refusal{"SectionHeaderSize",
                              [](auto b) {
                                  b[46] = 64;  // e_shentsize of a 64-bit file
                                  return b;
                              },
                              "section headers of 64 bytes, not 40"},
                      Refusal{"CutInHeader",
                              [](auto b) {
                                  // 40 bytes keep the identification and machine fields but stop
                                  // short of the 52 bytes of a 32-bit ELF header.
                                  b.resize(40);
                                  return b;
                              },
                              "truncated ELF file"},
                      Refusal{"CutInCode",
                              [](auto b) {
                                  // Keeps room for three program headers and 200 bytes more. With
                                  // the headers at offset 52 that is 52 + 96 + 200 = 348 bytes.
                                  b.resize(get32(b, 28) + 32 * 3 + 200);
                                  return b;
                              },
                              "truncated ELF file"},
                      Refusal{"SegmentOutsideMemory",
                              [](auto b) {
                                  put32(b, loadHeaderAt(b, 0) + 12, 0x10000000);
                                  return b;
                              },
                              "loadable segment of"},
                      Refusal{"SegmentPastSram",
                              [](auto b) {
                                  // Leaves just 4 bytes of SRAM after the new load address, so a
                                  // segment with more contents than that runs past the end.
                                  put32(b, loadHeaderAt(b, 0) + 12, ElfImage::kSramBase + ElfImage::kSramSize - 4);
                                  return b;
                              },
                              "outside flash"},
                      Refusal{"ZeroFilledPastSram",  // a .bss that overflows SRAM
                              [](auto b) {
                                  // The segment starts 8 bytes into SRAM, as the expected address
                                  // shows, so a memory size equal to all of SRAM ends 8 bytes too
                                  // far.
                                  put32(b, zeroFilledHeader(b) + 20, ElfImage::kSramSize);
                                  return b;
                              },
                              "bytes in memory at 0x20000008 lies outside flash"},
                      Refusal{"ZeroFilledInPeripherals",
                              [](auto b) {
                                  moveSegment(b, zeroFilledHeader(b), 0x40000000);
                                  return b;
                              },
                              "bytes in memory at 0x40000000 lies outside flash"},
                      Refusal{"VectorTableClaimingTheAddressSpace",
                              [](auto b) {
                                  // 0xFFFFFFF0 is the 4294967280 of the message. Only the size in
                                  // memory is changed, so the contents in the file still fit flash
                                  // and the refusal has to come from the memory size.
                                  put32(b, loadHeaderAt(b, 0) + 20, 0xFFFFFFF0);
                                  return b;
                              },
                              "segment of 4294967280 bytes in memory at 0x00000000 lies outside"},
                      Refusal{"DataPastSram",  // initialised data whose room in SRAM runs past its end
                              [](auto b) {
                                  const std::size_t ph = otherLoadHeader(b);
                                  // The load address in flash stays valid; it is the run-time
                                  // range from 0x20000000 that ends 4 bytes beyond SRAM.
                                  put32(b, ph + 20, ElfImage::kSramSize + 4);
                                  return b;
                              },
                              "bytes in memory at 0x20000000 lies outside"},
                      Refusal{"NoVectorTable",
                              [](auto b) {
                                  // 0x1000 is still in flash, so the address itself is acceptable,
                                  // but nothing is loaded at 0 any more.
                                  put32(b, loadHeaderAt(b, 0) + 12, 0x1000);
                                  return b;
                              },
                              "no vector table"},
                      Refusal{"OverlappingSegments",
                              [](auto b) {
                                  put32(b, otherLoadHeader(b) + 12, 0x40);  // inside the vector table's segment
                                  return b;
                              },
                              "loadable segments at 0x00000000 and 0x00000040 overlap"},
                      Refusal{"FileSizeOverMemorySize",
                              [](auto b) {
                                  const std::size_t ph = loadHeaderAt(b, 0);
                                  // One byte fewer in memory than in the file. loadHeaderAt
                                  // returns only segments with contents, so the subtraction cannot
                                  // wrap below 0.
                                  put32(b, ph + 20, get32(b, ph + 16) - 1);
                                  return b;
                              },
                              "bytes in the file but only"}),
    [](const auto& info) { return std::string(info.param.name); });

// Truncated and bit-flipped copies of an image, the flips aimed at the headers and tables the
// loader follows: each is refused with a LoadError or loads with every segment in flash or SRAM.
// Under the sanitizers this also shows that no offset in a damaged file is followed past its end.
TEST(ElfImage, DamagedFilesAreRefusedOrLoadInsideMemory) {
    const std::vector<std::uint8_t> original = fileBytes(imagePath("sample"));
    // The reads at 28, 32 and 44 below need a whole 52-byte header; an image that could not be
    // read, and so is empty, stops the test here.
    ASSERT_GT(original.size(), 52u);
    const std::size_t phEnd = get32(original, 28) + 32 * std::size_t{original[44]};
    const std::size_t shStart = get32(original, 32);
    // A fixed seed makes a run repeatable, so the file number in a failure message leads back to
    // the same damage.
    std::mt19937 random(20261218);
    constexpr int kFiles = 5000;
    int loaded = 0;
    for (int n = 0; n < kFiles; ++n) {
        std::vector<std::uint8_t> file = original;
        // Picks an offset from `from` up to but not including `to`. The distribution includes both
        // its ends, hence the - 1, and `from` must be below `to`.
        const auto byteIn = [&](std::size_t from, std::size_t to) {
            return std::uniform_int_distribution<std::size_t>(from, to - 1)(random);
        };
        const int flips = std::uniform_int_distribution<int>(0, 6)(random);
        for (int f = 0; f < flips; ++f) {
            // A third each: the ELF and program headers, the section headers and tables, anywhere.
            const std::size_t at = f % 3 == 0   ? byteIn(0, phEnd)
                                   : f % 3 == 1 ? byteIn(shStart, file.size())
                                                : byteIn(0, file.size());
            file[at] ^= static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
        }
        // Odd-numbered files are also cut, to anything from nothing to full length. This comes
        // after the flips, whose offsets were drawn for the uncut file.
        if (n % 2 == 1) file.resize(std::uniform_int_distribution<std::size_t>(0, file.size())(random));
        try {
            const ElfImage image = ElfImage::parse(file, "damaged.elf");
            ++loaded;
            for (const ElfImage::Segment& s : image.segments()) {
                // Added in 64 bits: a damaged address near 0xFFFFFFFF plus the length would wrap
                // in 32 bits and look like a small, valid end.
                const std::uint64_t end = std::uint64_t{s.address} + s.bytes.size();
                // Flash starts at address 0, so checking the end is enough; SRAM needs its lower
                // bound checked too.
                const bool inFlash = end <= ElfImage::kFlashBase + ElfImage::kFlashSize;
                const bool inSram =
                    s.address >= ElfImage::kSramBase && end <= ElfImage::kSramBase + ElfImage::kSramSize;
                EXPECT_TRUE(inFlash || inSram) << "file " << n << ": segment at " << s.address;
            }
        } catch (const LoadError&) {}
    }
    // If no file loaded, the segment checks above would never have run and the test would prove
    // nothing.
    EXPECT_GT(loaded, 0) << "some damage leaves the image loadable";
    EXPECT_LT(loaded, kFiles) << "some damage is refused";
}

// The file itself: refused before anything is parsed, with the reason.
TEST(ElfImage, FilesThatCannotBeImagesAreLoadErrors) {
    // The process id keeps test processes running at the same time from sharing, or removing, one
    // another's file.
    const std::string large = ::testing::TempDir() + "elf-large-" + std::to_string(::getpid()) + ".elf";
    // The temporary stream creates an empty file and closes it at the end of the statement, so it
    // exists for resize_file.
    std::ofstream{large};
    std::filesystem::resize_file(large, ElfImage::kLargestFile + 1);  // sparse: nothing is written
    // /dev/zero can be opened but never ends, so it has to be refused by its type and not by
    // reading it; the large file is a single byte over the limit.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent/image.elf", "/nonexistent/image.elf: cannot open the image file: No such file or directory"},
        {"/dev/zero", "/dev/zero: a character device, not a regular file"},
        {large, "16777217 bytes, larger than any image file (at most 16777216)"},
    };
    for (const auto& c : cases) {
        try {
            ElfImage::load(c.path);
            // ADD_FAILURE does not leave the test, so the remaining cases still run and the large
            // file is still removed.
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(large);
}

}  // namespace
}  // namespace sim::test
