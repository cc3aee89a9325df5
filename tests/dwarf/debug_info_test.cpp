// The images' debug information: the source line of an instruction, the frame a function's
// prologue makes, the literal pools inside code; an image without debug sections, a file that is
// no image.
#include "sim/dwarf/debug_info.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

using dwarf::DebugInfo;

std::string lineOfFile(const std::string& path, std::uint32_t number) {
    std::ifstream in(path);
    std::string line;
    for (std::uint32_t n = 0; n < number && std::getline(in, line);) ++n;
    return line;
}

struct SampleImage {
    std::string path = imagePath("sample");
    ElfImage image = ElfImage::load(path);
    DebugInfo info = DebugInfo::read(path, image);
    const ElfImage::Symbol& function(const std::string& name) const {
        const ElfImage::Symbol* s = image.findSymbol(name);
        if (!s) throw std::runtime_error("no function " + name);
        return *s;
    }
};

TEST(DebugInfo, AFunctionsFirstInstructionIsOnItsOpeningLine) {
    const SampleImage sample;
    const ElfImage::Symbol& main = sample.function("main");
    const dwarf::LineRange* entry = sample.info.lineAt(main.value);
    ASSERT_NE(entry, nullptr);
    const std::string& file = sample.info.files()[entry->file];
    EXPECT_EQ(std::filesystem::path(file).filename(), "main.cpp");
    EXPECT_NE(lineOfFile(file, entry->line).find("int main()"), std::string::npos) << file << ":" << entry->line;
    // Every instruction of main has a line, and the owner ranges do not overlap.
    const dwarf::LineRange* before = nullptr;
    for (std::uint32_t at = main.value; at < main.value + main.size; at += 2) {
        if (sample.info.isData(at)) continue;
        const dwarf::LineRange* range = sample.info.lineAt(at);
        ASSERT_NE(range, nullptr) << std::hex << at;
        if (before && range != before) EXPECT_GE(range->begin, before->end);
        before = range;
    }
    EXPECT_EQ(sample.info.lineAt(0), nullptr);  // the vector table holds no code
}

TEST(DebugInfo, FrameBytesAreWhatThePrologueReserves) {
    const SampleImage sample;
    const ElfImage::Symbol& main = sample.function("main");
    // main's first instruction is PUSH {registers, LR} (T1): four bytes a register.
    const std::uint16_t push = static_cast<std::uint16_t>(sample.image.loadedWord(main.value));
    ASSERT_EQ(push & 0xFE00, 0xB400) << std::hex << push;
    EXPECT_EQ(sample.info.frameBytes(main.value), 4u * std::popcount(push & 0x1FFu));
    // The busy-wait millisecond is a leaf that keeps nothing on the stack.
    EXPECT_EQ(sample.info.frameBytes(sample.function("busyWaitMillisecond").value), 0u);
}

TEST(DebugInfo, LiteralPoolsAreDataBetweenInstructions) {
    const SampleImage sample;
    const ElfImage::Symbol& main = sample.function("main");
    EXPECT_FALSE(sample.info.isData(main.value));
    unsigned dataHalfwords = 0;
    for (std::uint32_t at = main.value; at < main.value + main.size; at += 2) dataHalfwords += sample.info.isData(at);
    EXPECT_GT(dataHalfwords, 0u);  // main loads its register addresses from a pool after its code
}

TEST(DebugInfo, AnImageWithoutDebugSectionsHasNoLinesNorFrames) {
    const std::string stripped = (std::filesystem::temp_directory_path() / "sample-stripped.elf").string();
    ASSERT_EQ(std::system(("arm-none-eabi-objcopy --strip-debug " + imagePath("sample") + " " + stripped).c_str()), 0);
    const ElfImage image = ElfImage::load(stripped);
    const DebugInfo info = DebugInfo::read(stripped, image);
    EXPECT_TRUE(info.lines().empty());
    EXPECT_EQ(info.frameBytes(image.findSymbol("main")->value), 0u);
    std::filesystem::remove(stripped);
}

TEST(DebugInfo, AFileThatIsNoImageIsRefused) {
    const ElfImage image = ElfImage::load(imagePath("sample"));
    EXPECT_THROW(DebugInfo::read("/nonexistent/image.elf", image), dwarf::DebugInfoError);
    const std::string text = (std::filesystem::temp_directory_path() / "not-an-image.elf").string();
    std::ofstream(text) << "not an image\n";
    EXPECT_THROW(DebugInfo::read(text, image), dwarf::DebugInfoError);
    std::filesystem::remove(text);
}

}  // namespace
}  // namespace sim::test
