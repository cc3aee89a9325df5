// The flash and EEPROM files through boardsim as users run it: the boot counter across a reset
// and restarts, the image flashed onto a kept array, files refused for their size, kind or
// checksum, and runs killed at random points leaving each file whole at a completed operation.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "board/regs/eeprom.h"
#include "process.h"
#include "sim/api/memory_files.h"
#include "sim/api/simulation.h"
#include "sim/input/store_file.h"

namespace {

using e2e::runBoardsim;

// An erased flash word reads as all ones. The EEPROM checks below use the same value for a word
// that was never written.
constexpr std::uint32_t kErasedFlashWord = 0xFFFFFFFF;
constexpr std::uint32_t kChurnFlashPage = 0x30000;  // storage_churn's flash page
constexpr std::uint32_t kChurnPageWords = 256;
constexpr std::uint32_t kChurnBlockWords = 16;

// Builds a little-endian word from the byte offset `at`, which is not a word index: bytes 04 00 00
// 00 give 4. Nothing is range-checked, so `at + 3` must lie inside the payload. The top byte is
// widened to unsigned first, because as a promoted int a value of 0x80 or more shifted by 24 would
// reach the sign bit.
std::uint32_t storedWordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// `value()` throws when the load yields no payload, so a file that is refused here fails the
// calling test instead of being compared as empty data.
std::vector<std::uint8_t> loadFlash(const std::string& path) {
    return sim::StoreFile(path, "flash", sim::FlashFile::kPayloadBytes).load().value();
}
std::vector<std::uint8_t> loadEeprom(const std::string& path) {
    return sim::StoreFile(path, "EEPROM", sim::EepromFile::kPayloadBytes).load().value();
}

// All three processes share one EEPROM file, and each boot adds one to the count. The scripted run
// boots twice, taking 2 and 3, so the last process has to report 4.
TEST(MemoryFiles, TheBootCountSurvivesAResetAndRestarts) {
    const std::string file = e2e::tempPath("bootcount.eeprom");
    const std::string image = e2e::firmwareImage("bootcount");
    const e2e::ProcessResult first = runBoardsim({"--for", "50ms", "--eeprom-file", file, image});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "boot 1\r\n");
    const e2e::ProcessResult reset =
        runBoardsim({"--eeprom-file", file, "--script", e2e::scenarioFile("bootcount_reset.scn"), image});
    EXPECT_EQ(reset.status, 0) << reset.err;
    // The reset may cut the line's end short in the UART.
    EXPECT_TRUE(reset.out.starts_with("boot 2")) << reset.out;
    EXPECT_NE(reset.out.find("boot 3"), std::string::npos) << reset.out;
    const e2e::ProcessResult last = runBoardsim({"--for", "50ms", "--eeprom-file", file, image});
    EXPECT_EQ(last.out, "boot 4\r\n");
    // Reads the count from the file itself, so the check does not rest only on what the firmware
    // printed.
    EXPECT_EQ(storedWordAt(loadEeprom(file), 0), 4u);
}

// The chip holds fetches off during an erase; after it the code of an erased page is gone.
TEST(MemoryFiles, CodeInAPageBeingErasedFaults) {
    sim::Simulation sim(e2e::firmwareImage("erase_own_page"));
    sim.runFor(sim::milliseconds(20));
    ASSERT_TRUE(sim.crashed());
    const std::optional<sim::Simulation::Crash> crash = sim.crash();
    ASSERT_TRUE(crash && crash->fault);
    EXPECT_EQ(crash->fault->cause, "undefined instruction");
    // Thumb instructions may start on a halfword, so the pc is rounded down to its word: an
    // address ending in 6 is read at the one ending in 4. All ones there shows that the fetch hit
    // erased flash.
    EXPECT_EQ(sim.emulator().readWord(crash->fault->pc & ~3u), kErasedFlashWord) << "faulted outside the erased page";
    // At the instruction after the store that started the erase, whose own code it was.
    EXPECT_EQ(crash->fault->function, "FlashErase");
}

TEST(MemoryFiles, TheStateShowsTheMemoryBlocks) {
    const e2e::ProcessResult r = runBoardsim({"--for", "20ms", "--state", e2e::firmwareImage("dma_uart")});
    // The fragment is matched as one string, so the order of the fields and their spacing count as
    // well as their values.
    EXPECT_NE(
        r.out.find(R"("flash":{"busy":false,"fcris":"0x00000000"},"eeprom":{"working":false,"eedone":"0x00000000"},)"
                   R"("udma":{"enabled":"0x00000000","completed":"0x00800000","error":false})"),
        std::string::npos)
        << r.out;
}

TEST(MemoryFiles, TheImageIsFlashedOntoTheKeptArray) {
    const std::string flash = e2e::tempPath("kept.flash");
    const std::string eeprom = e2e::tempPath("kept.eeprom");
    const std::string churn = e2e::firmwareImage("storage_churn");
    const e2e::ProcessResult first =
        runBoardsim({"--for", "20ms", "--flash-file", flash, "--eeprom-file", eeprom, churn});
    // 4294967295 is 0xFFFFFFFF, the erased value, so both new files start out blank. Only the text
    // before the first carriage return is compared, since the churn may print more afterwards.
    EXPECT_EQ(first.out.substr(0, first.out.find('\r')), "eeprom 4294967295 flash 4294967295") << first.err;
    // Another program flashed in between keeps the page it does not occupy.
    const e2e::ProcessResult other =
        runBoardsim({"--for", "5ms", "--flash-file", flash, e2e::firmwareImage("bootcount")});
    EXPECT_EQ(other.status, 0) << other.err;
    const std::vector<std::uint8_t> kept = loadFlash(flash);
    // The bootcount run was given the flash file but no EEPROM file, so it replaces the program
    // while the churn's data page and its EEPROM contents have to stay for the third run.
    EXPECT_EQ(storedWordAt(kept, kChurnFlashPage), 1u) << "the churn's page";
    EXPECT_NE(storedWordAt(kept, 0), kErasedFlashWord) << "bootcount's vector table";
    const e2e::ProcessResult again =
        runBoardsim({"--for", "20ms", "--flash-file", flash, "--eeprom-file", eeprom, churn});
    unsigned eepromWord = 0, flashWord = 0;
    // Both numbers must be parsed before they are judged; otherwise the initial zeros would be
    // compared.
    ASSERT_EQ(std::sscanf(again.out.c_str(), "eeprom %u flash %u", &eepromWord, &flashWord), 2) << again.out;
    // Values are written round the 16 words in turn, so word 0 receives 1, 17, 33 and so on, each
    // leaving remainder 1. How far the first run got does not matter.
    EXPECT_EQ(eepromWord % kChurnBlockWords, 1u) << "the last v written to word 0";
    EXPECT_EQ(flashWord, 1u) << "the page's first word after its last erase";
}

TEST(MemoryFiles, AFileThatIsNotASoundOneOfItsKindIsRefused) {
    const std::string image = e2e::firmwareImage("bootcount");
    const std::string eeprom = e2e::tempPath("sound.eeprom");
    // A short real run produces a valid file, from which the bad variants below are derived.
    ASSERT_EQ(runBoardsim({"--for", "10ms", "--eeprom-file", eeprom, image}).status, 0);
    const std::string sound = e2e::readFile(eeprom);
    std::string damaged = sound;
    // Flipping one bit behind the header leaves the size and header intact, so only the checksum
    // can reveal the change.
    damaged[sim::StoreFile::kHeaderBytes + 100] ^= 0x01;
    // Garbage of the right length gets past a size check and has to be recognised by its contents.
    std::string garbage(sound.size(), 'x');
    // Each case expects its own message, so a refusal for another reason fails. The last file is
    // sound but of the wrong kind, and also too short for flash, whose payload reaches beyond
    // 0x30000; the kind is what must be reported.
    const struct {
        const char* name;
        const char* option;
        std::string contents;
        const char* message;
    } cases[] = {
        {"too short", "--eeprom-file", sound.substr(0, sound.size() - 4), "has 2584 bytes, one holds 2588"},
        {"empty", "--eeprom-file", "", "has 0 bytes"},
        {"damaged", "--eeprom-file", damaged, "damaged: its checksum does not match"},
        {"not a memory file", "--eeprom-file", garbage, "not a memory file of boardsim"},
        {"an EEPROM file as flash", "--flash-file", sound, "not a flash file of this chip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = e2e::writeTempFile(std::string("refused-") + c.name, c.contents);
        const e2e::ProcessResult r = runBoardsim({c.option, path, image});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(e2e::readFile(path), c.contents) << "a refused file was changed";
    }
}

// The states storage_churn passes through, one completed operation after another.
bool eepromAtACompletedWrite(const std::vector<std::uint8_t>& payload, std::uint32_t& last) {
    // `last` becomes the highest value found, taken as the newest write, and stays 0 for a blank
    // block, which is accepted.
    last = 0;
    for (std::uint32_t i = 0; i < kChurnBlockWords; ++i)
        if (const std::uint32_t w = storedWordAt(payload, 4 * i); w != kErasedFlashWord) last = std::max(last, w);
    for (std::uint32_t i = 0; i < kChurnBlockWords; ++i) {
        // Word i holds the newest value not above `last` that falls on it. With last = 20, words 0
        // to 3 hold 17 to 20 and words 4 to 15 still hold 5 to 16. With last = 3, word 3 is still
        // erased; the comparison also keeps the unsigned subtraction from wrapping.
        const std::uint32_t expected = last >= i + 1 ? last - (last - (i + 1)) % kChurnBlockWords : kErasedFlashWord;
        if (storedWordAt(payload, 4 * i) != expected) return false;
    }
    return true;
}

bool pageAtACompletedOperation(const std::vector<std::uint8_t>& payload) {
    const std::uint32_t first = storedWordAt(payload, kChurnFlashPage);
    std::uint32_t n = 0;
    // A valid page is a run of consecutive values followed only by erased words. A half-programmed
    // word breaks the run, and a wholly erased page gives n = 0 and passes.
    while (n < kChurnPageWords && storedWordAt(payload, kChurnFlashPage + 4 * n) != kErasedFlashWord) {
        if (storedWordAt(payload, kChurnFlashPage + 4 * n) != first + n) return false;
        ++n;
    }
    // Each fill takes 256 values, so a page begins with 1, 257, 513 and so on. Any other start
    // would mean that an erase was lost or incomplete.
    if (n > 0 && first % kChurnPageWords != 1) return false;
    // No programmed word may follow the first erased one. For a full page n is already 256 and
    // nothing is left to check.
    for (; n < kChurnPageWords; ++n)
        if (storedWordAt(payload, kChurnFlashPage + 4 * n) != kErasedFlashWord) return false;
    return true;
}

TEST(MemoryFiles, AKilledRunLeavesEachFileWholeAtACompletedOperation) {
    // The fixed seed repeats the same sequence of delays, though how far the simulation gets in
    // each depends on the host's speed.
    std::mt19937 random(21);
    std::uniform_int_distribution<int> delay(40, 400);
    constexpr int kRounds = 8;
    int progressed = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string flash = e2e::tempPath("killed" + std::to_string(round) + ".flash");
        const std::string eeprom = e2e::tempPath("killed" + std::to_string(round) + ".eeprom");
        e2e::BackgroundBoardsim run(
            {"--for", "600s", "--flash-file", flash, "--eeprom-file", eeprom, e2e::firmwareImage("storage_churn")});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        // SIGKILL cannot be caught, so boardsim has no chance to finish or tidy up its files.
        run.signal(SIGKILL);
        // Waiting ensures the process is gone before its files are read.
        run.wait();
        if (!std::ifstream(eeprom)) continue;  // killed before it had made its files
        std::uint32_t last = 0;
        EXPECT_TRUE(eepromAtACompletedWrite(loadEeprom(eeprom), last));
        // The kill may fall between the creation of the two files, so the flash file is checked
        // only if it exists.
        if (std::ifstream(flash)) EXPECT_TRUE(pageAtACompletedOperation(loadFlash(flash)));
        if (last > 0) ++progressed;
    }
    // Rounds killed before the first EEPROM write pass without proving much, so at least 4 of the
    // 8 must have stored a value.
    EXPECT_GE(progressed, kRounds / 2) << "too few runs got far enough to test anything";
}

}  // namespace
