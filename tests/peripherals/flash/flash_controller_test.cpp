// Flash memory controller: its register contract, each operation's effect on the array, its time
// on the clock and its status, the write key, the protection registers with their commit, and
// the interrupt.
#include "sim/peripherals/flash/flash_controller.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "board/regs/flash.h"
#include "board/regs/memory_map.h"
#include "sim/board/plain_memory.h"
#include "sim/bus/bus.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// The write key already shifted into its field, ready to be ORed with a command bit for FMC or
// FMC2.
constexpr std::uint32_t kFlashKey = FLASH_KEY_DEFAULT << FMC_WRKEY_SHIFT;
constexpr std::uint32_t kFlashPage = 0x8000;  // a page well past any image
constexpr Time kFlashWord = microseconds(30);
constexpr Time kPageErase = milliseconds(12);
// The longest of the operation times here, which is why finish() waits this long.
constexpr Time kMassErase = milliseconds(16);
constexpr Time kFlashJustShort = picoseconds(1);

// The controller reaches the array through storage.memory, so that pointer is set in the
// constructor body before the controller is made. That is why flash is a pointer and not a plain
// member. It is declared last and so destroyed first, while what it refers to still exists.
struct FlashFixture {
    Clock clock;
    ChipClocks clocks{clock};
    ChipStorage storage;
    Bus bus;
    PlainMemory memory{bus};
    std::unique_ptr<FlashController> flash;

    FlashFixture() {
        storage.memory = &memory;
        flash = std::make_unique<FlashController>(clock, storage);
    }
    // Reads the array directly, past the controller, so it changes no status. The lowest address
    // holds the lowest byte: 78 56 34 12 gives 0x12345678. The top byte is widened first because
    // shifting a promoted int by 24 could reach its sign bit.
    std::uint32_t word(std::uint32_t offset) const {
        std::array<std::uint8_t, 4> b{};
        memory.readFlash(offset, b);
        return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
    }
    // The address and data must be in place first, as the write to FMC is what starts the
    // operation. Returns without letting time pass: the command is still running unless it was
    // refused, so call finish() before starting another.
    void program(std::uint32_t offset, std::uint32_t data) {
        flash->write(FMA, offset);
        flash->write(FMD, data);
        flash->write(FMC, kFlashKey | FMC_WRITE);
    }
    void erase(std::uint32_t offset) {
        flash->write(FMA, offset);
        flash->write(FMC, kFlashKey | FMC_ERASE);
    }
    void finish() { clock.advanceBy(kMassErase); }
};

TEST(FlashController, RegisterContract) {
    std::vector<ExpectedRegister> rows{
        {"FMA", FMA, 0, FMA_OFFSET_MASK},
        {"FMD", FMD, 0, 0xFFFFFFFF},
        {"FMC", FMC, 0, 0, Kind::Live},
        {"FCRIS", FCRIS, 0, 0, Kind::ReadOnly},
        {"FCIM", FCIM, 0, 0x2E07},
        {"FCMISC", FCMISC, 0, 0x2E07, Kind::WriteOneToClear},
        {"FMC2", FMC2, 0, 0, Kind::Live},
        {"FWBVAL", FWBVAL, 0, 0xFFFFFFFF},
        {"FSIZE", FSIZE, 0x7F, 0, Kind::ReadOnly},
        {"SSIZE", SSIZE, 0x7F, 0, Kind::ReadOnly},
        {"ROMSWMAP", ROMSWMAP, 0, 0, Kind::ReadOnly},
    };
    // The write buffer's 32 words take the offsets 0x100 to 0x17C. The rows share one name, so a
    // failure has to be told apart by its offset.
    for (std::uint32_t n = 0; n < 32; ++n) rows.push_back({"FWBn", 0x100 + 4 * n, 0, 0xFFFFFFFF});
    FlashFixture f;
    expectRegisterContract([&] { return std::make_unique<FlashController>(f.clock, f.storage); }, rows);
}

// One operation per row: what it asks, what the array holds after it, how long the command bit
// stays set, and the raw status it leaves.
struct FlashOperationCase {
    const char* name;
    std::uint32_t before;  // the word at kFlashPage + 4 before
    // Written to the registers exactly as given. The address need not be that of the checked word:
    // it may have low bits set, or lie in another page.
    std::uint32_t fma, fmd, fmc;
    std::uint32_t after;  // the word at kFlashPage + 4 after
    Time busy;            // 0: refused or ignored, never busy
    // The whole of FCRIS at the end, so a status bit that is not listed fails the row too.
    std::uint32_t status;
};

constexpr std::uint32_t kErasedWord = 0xFFFFFFFF;

// Programming can only turn ones into zeros: 0x0F0F0F0F with 0xFF00FF00 leaves their AND,
// 0x0F000F00, and INVDRIS reports the bits that could not be set. The erase rows show that an
// address anywhere in the page selects it, and that the page after it is left out.
const FlashOperationCase kFlashOperations[] = {
    {"program an erased word", kErasedWord, kFlashPage + 4, 0x12345678, kFlashKey | FMC_WRITE, 0x12345678, kFlashWord,
     FCRIS_PRIS},
    {"program low bits of FMA ignored", kErasedWord, kFlashPage + 6, 0xA5A5A5A5, kFlashKey | FMC_WRITE, 0xA5A5A5A5,
     kFlashWord, FCRIS_PRIS},
    {"program over a programmed word only clears bits", 0x0F0F0F0F, kFlashPage + 4, 0xFF00FF00, kFlashKey | FMC_WRITE,
     0x0F000F00, kFlashWord, FCRIS_PRIS | FCRIS_INVDRIS},
    {"program without the key is ignored", kErasedWord, kFlashPage + 4, 0, FMC_WRITE, kErasedWord, Time{}, 0},
    {"program with the other key is ignored", kErasedWord, kFlashPage + 4, 0,
     (FLASH_KEY_ALTERNATE << FMC_WRKEY_SHIFT) | FMC_WRITE, kErasedWord, Time{}, 0},
    {"erase the page", 0x00000000, kFlashPage + 0x3FC, 0, kFlashKey | FMC_ERASE, kErasedWord, kPageErase, FCRIS_PRIS},
    {"erase another page leaves it", 0x00000000, kFlashPage + FLASH_PAGE_BYTES, 0, kFlashKey | FMC_ERASE, 0x00000000,
     kPageErase, FCRIS_PRIS},
    {"mass erase", 0x00000000, 0, 0, kFlashKey | FMC_MERASE, kErasedWord, kMassErase, FCRIS_PRIS},
};

TEST(FlashController, OperationsChangeTheArrayAndTakeTheirTime) {
    for (const FlashOperationCase& c : kFlashOperations) {
        SCOPED_TRACE(c.name);
        FlashFixture f;
        // A new array is already erased, so only the other starting values have to be programmed.
        if (c.before != kErasedWord) {
            f.program(kFlashPage + 4, c.before);
            f.finish();
            // Clears the status left by the preparation, so that the final FCRIS comes from the
            // tested operation alone.
            f.flash->write(FCMISC, FCRIS_ALL);
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
        // Subscribed after the preparation, so the list holds changes from the tested operation
        // only.
        const Subscription s = f.flash->arrayChanged.subscribe(
            [&](std::uint32_t offset, std::uint32_t bytes) { changed.emplace_back(offset, bytes); });
        f.flash->write(FMA, c.fma);
        f.flash->write(FMD, c.fmd);
        f.flash->write(FMC, c.fmc);
        // Whatever reads the array next sees the result: the chip holds reads off until then.
        EXPECT_EQ(f.word(kFlashPage + 4), c.after);
        // FMC reads back the command bit without the key that was written along with it.
        const std::uint32_t command = c.fmc & (FMC_WRITE | FMC_ERASE | FMC_MERASE);
        // Rows with a zero time skip the timing and go straight to the final checks, which must
        // then hold without any time having passed.
        if (c.busy != Time{}) {
            EXPECT_EQ(f.flash->read(FMC), command);
            f.clock.advanceBy(c.busy - kFlashJustShort);
            EXPECT_EQ(f.flash->read(FMC), command) << "done early";
            EXPECT_TRUE(changed.empty()) << "told as changed before it completed";
            f.clock.advanceBy(kFlashJustShort);
            ASSERT_EQ(changed.size(), 1u);
        }
        EXPECT_EQ(f.flash->read(FMC), 0u);
        EXPECT_EQ(f.flash->read(FCRIS), c.status);
    }
}

TEST(FlashController, ProtectedBlocksAreRefusedWithAnAccessStatus) {
    FlashFixture f;
    // Each bit stands for one block of 2 KB, so 0x8000 / 0x800 = 16 and the mask clears bit 16
    // alone.
    f.storage.protection.writeFmppe(0, ~(1u << (kFlashPage / FLASH_PROTECT_BYTES)));
    f.program(kFlashPage + 4, 0);
    // No time has passed, so the refusal is immediate and the command bit never stays set.
    EXPECT_EQ(f.flash->read(FMC), 0u);
    EXPECT_EQ(f.flash->read(FCRIS), FCRIS_ARIS);
    f.erase(kFlashPage);
    f.flash->write(FMC, kFlashKey | FMC_MERASE);
    EXPECT_EQ(f.word(kFlashPage + 4), kErasedWord);
    EXPECT_EQ(f.word(0), kErasedWord);
    // The next 2 KB block is not protected.
    f.program(kFlashPage + FLASH_PROTECT_BYTES, 0);
    // Read without calling finish(), since the array holds the new word as soon as the command is
    // accepted.
    EXPECT_EQ(f.word(kFlashPage + FLASH_PROTECT_BYTES), 0u);
}

TEST(FlashController, WriteBufferProgramsItsValidWordsInDoubleWordSteps) {
    FlashFixture f;
    // Words 0, 1 (one double word) and 5 (another): two steps.
    f.flash->write(FWBn + 0, 0x11111111);
    f.flash->write(FWBn + 4, 0x22222222);
    f.flash->write(FWBn + 20, 0x55555555);
    // Bit n marks word n as filled. Words 0, 1 and 5 give 0x01 + 0x02 + 0x20 = 0x23.
    EXPECT_EQ(f.flash->read(FWBVAL), 0x23u);
    f.flash->write(FMA, kFlashPage + 0x90);  // the 32-word block holding it: kFlashPage + 0x80
    f.flash->write(FMC2, kFlashKey | FMC2_WRBUF);
    EXPECT_EQ(f.flash->read(FMC2), FMC2_WRBUF);
    // Words 0 and 1 share a step, and word 5 takes a second one with its unfilled partner, word 4.
    // That makes 60 microseconds, where three separate words would need 90.
    f.clock.advanceBy(2 * kFlashWord - kFlashJustShort);
    EXPECT_EQ(f.flash->read(FMC2), FMC2_WRBUF);
    f.clock.advanceBy(kFlashJustShort);
    EXPECT_EQ(f.flash->read(FMC2), 0u);
    EXPECT_EQ(f.flash->read(FWBVAL), 0u);
    EXPECT_EQ(f.word(kFlashPage + 0x80), 0x11111111u);
    EXPECT_EQ(f.word(kFlashPage + 0x84), 0x22222222u);
    EXPECT_EQ(f.word(kFlashPage + 0x88), kErasedWord) << "an invalid word is left as it was";
    // Word 5 of the buffer goes to 0x80 + 5 * 4 = 0x94: a word's place in the buffer fixes its
    // place in the block.
    EXPECT_EQ(f.word(kFlashPage + 0x94), 0x55555555u);
    EXPECT_EQ(f.flash->read(FCRIS), FCRIS_PRIS);
}

TEST(FlashController, ANewCommandWhileBusyIsNotTaken) {
    FlashFixture f;
    f.erase(kFlashPage);
    // Aimed at a different page, so the running erase cannot hide the result: if the command were
    // taken, this word would be 0.
    f.program(kFlashPage + FLASH_PAGE_BYTES, 0);
    EXPECT_EQ(f.word(kFlashPage + FLASH_PAGE_BYTES), kErasedWord);
    EXPECT_EQ(f.flash->read(FMC), FMC_ERASE);
}

TEST(FlashController, InterruptFollowsTheMaskedStatus) {
    FlashFixture f;
    std::vector<bool> levels;
    const Subscription s = f.flash->interruptChanged.subscribe([&](bool high) { levels.push_back(high); });
    f.flash->write(FCIM, FCRIS_PRIS);
    f.program(kFlashPage, 0);
    // The operation has started but not completed, so no status is set and the line has not moved.
    EXPECT_TRUE(levels.empty());
    f.finish();
    EXPECT_EQ(levels, std::vector<bool>{true});
    EXPECT_EQ(f.flash->read(FCMISC), FCRIS_PRIS);
    // Writing the bit to FCMISC clears it in FCRIS as well, and with nothing left pending the line
    // drops.
    f.flash->write(FCMISC, FCRIS_PRIS);
    EXPECT_EQ(levels, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.flash->read(FCRIS), 0u);
    // An EEPROM write's completion shows as ERIS, masked by EMASK.
    f.flash->write(FCIM, FCRIS_ERIS);
    // Emitted by hand here; the EEPROM emits the same signal when a write finishes with EEINT set.
    f.storage.eepromDone.emit();
    EXPECT_EQ(f.flash->read(FCRIS), FCRIS_ERIS);
    EXPECT_EQ(levels.back(), true);
}

// The deadline is a matter of time, not of a number of cycles fixed at the start: the erase must
// still end 12 ms after it began.
TEST(FlashController, AClockChangeMidwayKeepsTheOperationsRealTime) {
    FlashFixture f;
    f.erase(kFlashPage);
    f.clock.advanceBy(kPageErase / 2);
    f.clocks.system.set(5 * kPioscHz);  // 80 MHz: the half left takes five times the cycles
    // Half the erase is 6 ms, which is 96,000 cycles at 16 MHz and 480,000 at 80 MHz.
    const Cycles halfAt80MHz = 5 * (kPageErase / 2 / kResetCycle);
    f.clock.advanceByCycles(halfAt80MHz - 1);
    EXPECT_EQ(f.flash->read(FMC), FMC_ERASE);
    f.clock.advanceByCycles(1);
    EXPECT_EQ(f.flash->read(FMC), 0u);
    // The clock began at 0 and the erase was issued at once, so the present time equals the erase
    // time.
    EXPECT_EQ(f.clock.now(), kPageErase);
}

// The array already holds the new word when the reset comes, so the change is announced during
// reset() instead of being dropped. An EEPROM write cut short in the same way is lost.
TEST(FlashController, AResetDuringAnOperationLetsItStandAsDone) {
    FlashFixture f;
    std::vector<std::uint32_t> changed;
    const Subscription s =
        f.flash->arrayChanged.subscribe([&](std::uint32_t offset, std::uint32_t) { changed.push_back(offset); });
    f.program(kFlashPage + 8, 0x1234);
    f.flash->reset();
    EXPECT_EQ(changed, std::vector<std::uint32_t>{kFlashPage + 8});
    EXPECT_EQ(f.word(kFlashPage + 8), 0x1234u);
    EXPECT_EQ(f.flash->read(FMC), 0u);
    // Runs past the time the operation would have ended, to catch a second announcement.
    f.finish();
    EXPECT_EQ(changed.size(), 1u) << "the cancelled completion ran after all";
}

// The protection registers: clearing only, until a reset brings the committed values back; a
// commit makes them last, and BOOTCFG.KEY decides the write key.
TEST(FlashProtection, ChangesLastUntilResetUnlessCommitted) {
    FlashFixture f;
    FlashProtection& p = f.storage.protection;
    p.writeFmppe(1, 0xFFFF0000);
    // The register takes the AND of the old and the written value, so all ones change nothing.
    p.writeFmppe(1, 0xFFFFFFFF);
    EXPECT_EQ(p.fmppe(1), 0xFFFF0000u) << "a written 1 set a cleared bit again";
    p.writeFmpre(2, 0xFFFFFFFE);
    p.reset();
    EXPECT_EQ(p.fmppe(1), 0xFFFFFFFFu);
    EXPECT_EQ(p.fmpre(2), 0xFFFFFFFFu);

    int commits = 0;
    const Subscription s = p.committedChanged.subscribe([&] { ++commits; });
    // Written again because the reset above brought back the uncommitted default.
    p.writeFmppe(1, 0xFFFF0000);
    // FMA names the register to commit, and FMD is not written: the value made to last is the one
    // the register holds now.
    f.flash->write(FMA, 3);  // FMPPE1
    f.flash->write(FMC, kFlashKey | FMC_COMT);
    EXPECT_EQ(f.flash->read(FMC), FMC_COMT);
    f.finish();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(f.flash->read(FCRIS), FCRIS_PRIS);
    p.reset();
    EXPECT_EQ(p.fmppe(1), 0xFFFF0000u);
    // FMPPE1 covers blocks 32 to 63. With 0xFFFF0000, block 32 is bit 0 and cleared, while block
    // 48 is bit 16 and still set.
    EXPECT_FALSE(p.programmable(32 * FLASH_PROTECT_BYTES));
    EXPECT_TRUE(p.programmable(48 * FLASH_PROTECT_BYTES));

    f.flash->write(FMA, 0x12345678);  // names no register
    f.flash->write(FMC, kFlashKey | FMC_COMT);
    // Masked to one bit because PRIS from the successful commit has not been cleared. The refusal
    // shows at once, without finish().
    EXPECT_EQ(f.flash->read(FCRIS) & FCRIS_ARIS, FCRIS_ARIS);
}

TEST(FlashProtection, ACommittedBootcfgKeyChangesTheWriteKey) {
    FlashFixture f;
    // For BOOTCFG the value comes from FMD, unlike the FMPPE1 commit above. The commit itself
    // still needs the old key, as the change takes effect through it.
    f.flash->write(FMD, ~BOOTCFG_KEY);
    f.flash->write(FMA, FLASH_COMMIT_BOOTCFG);
    f.flash->write(FMC, kFlashKey | FMC_COMT);
    f.finish();
    // The commit clears NW along with the KEY bit that was asked for.
    EXPECT_EQ(f.storage.protection.bootcfg(), BOOTCFG_RESET & ~BOOTCFG_KEY & ~BOOTCFG_NW);
    f.program(kFlashPage, 0);
    EXPECT_EQ(f.word(kFlashPage), kErasedWord) << "the old key still works";
    // The refused attempt left its address and data in FMA and FMD, so repeating the command with
    // the other key is enough.
    f.flash->write(FMC, (FLASH_KEY_ALTERNATE << FMC_WRKEY_SHIFT) | FMC_WRITE);
    EXPECT_EQ(f.word(kFlashPage), 0u);
}

}  // namespace
}  // namespace sim
