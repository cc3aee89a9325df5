// The flash, EEPROM and µDMA calls on the board model: the register sequences each makes, and
// what they leave in the flash array, the EEPROM and the channel control table.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board/reg.h"
#include "board/regs/eeprom.h"
#include "board/regs/flash.h"
#include "board/regs/sysctl.h"
#include "board/regs/udma.h"
#include "platform/eeprom.h"
#include "platform/flash.h"
#include "platform/sysctl.h"
#include "platform/udma.h"
#include "sim/host/host_board.h"
#include "sim/peripherals/eeprom/eeprom.h"

namespace {

using sim::RegisterAccess;

// The key sits in its shifted field so that a whole write to FMC or FMC2 can be compared in one
// go, key and command bit together.
constexpr std::uint32_t kFlashCommandKey = FLASH_KEY_DEFAULT << FMC_WRKEY_SHIFT;
// This address starts a flash page and also protection block 32 (0x10000 / 32 = 0x800 bytes a
// block), which is why the protection test finds it at bit 0 of the second FMPPE word.
constexpr std::uint32_t kProgramPage = 0x10000;

// Each test gets its own board, and every register access reported by it, read or write, is
// appended to one log in order. An index into the log is therefore a position in time, which is
// how the tests check that one register was written or polled before another. Tests clear the log
// once their preparation is done, so that it holds the call under test only.
class MemoryCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
    }
    // The matches are copied in the order they were made. The result is empty if the register was
    // not written, so a caller that takes back() needs at least one write to have happened.
    std::vector<RegisterAccess> writesTo(std::uint32_t address) const {
        std::vector<RegisterAccess> found;
        for (const RegisterAccess& a : accesses)
            if (a.write && a.address == address) found.push_back(a);
        return found;
    }
    // With no such write the result is accesses.size(), one past the last index. It must be
    // checked before it is used as an index, and in a "less than" comparison it makes the missing
    // write come out as late.
    std::size_t firstWrite(std::uint32_t address) const {
        for (std::size_t n = 0; n < accesses.size(); ++n)
            if (accesses[n].write && accesses[n].address == address) return n;
        return accesses.size();
    }
    // The word is taken straight from the board's memory and not through the driver. The result is
    // dereferenced unchecked, so the address must be one the memory can read.
    std::uint32_t flashWord(std::uint32_t address) { return *host.board.plainMemory.read(address, 4); }

    sim::HostBoard host;
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
};

TEST_F(MemoryCallsTest, FlashEraseWritesTheKeyedCommandAndWaitsForIt) {
    // Erased flash reads as all ones, so a word of zeros is the clearest proof that the erase
    // reached it.
    const std::uint32_t word = 0;
    ASSERT_EQ(FlashProgram(&word, kProgramPage + 8, 4), 0);
    ASSERT_EQ(flashWord(kProgramPage + 8), 0u);
    // Programming writes FMA as well; left in the log, that earlier write would be taken for the
    // erase's own.
    accesses.clear();
    // This is simulated time, so the 12 ms below measures how long the call waited on the model,
    // not how long the test ran.
    const sim::Time start = host.board.clock.now();
    EXPECT_EQ(FlashErase(kProgramPage), 0);
    EXPECT_EQ(flashWord(kProgramPage + 8), 0xFFFFFFFFu);
    EXPECT_GE(host.board.clock.now() - start, sim::milliseconds(12)) << "returned before the erase was done";
    const std::size_t command = firstWrite(FLASH_CTRL_BASE + FMC);
    ASSERT_LT(command, accesses.size());
    EXPECT_EQ(accesses[command].value, kFlashCommandKey | FMC_ERASE);
    // The address has to be in FMA when the command starts, because the command acts on whatever
    // FMA then holds.
    EXPECT_LT(firstWrite(FLASH_CTRL_BASE + FMA), command);
    EXPECT_EQ(FlashErase(kProgramPage + 4), -1) << "an address inside a page";
}

TEST_F(MemoryCallsTest, FlashProgramFillsTheWriteBufferOnceForEach32WordBlock) {
    // From 4 words before a 32-word boundary to 4 words past the next: three buffered writes.
    std::array<std::uint32_t, 40> data{};
    // Each word gets its own value, so a word written to the wrong place in a block is noticed.
    for (std::uint32_t n = 0; n < data.size(); ++n) data[n] = 0x1000 + n;
    // The 160 bytes run from 0x10070 to 0x1010F: 4 words up to 0x10080, 32 up to 0x10100 and the
    // last 4 after it.
    const std::uint32_t address = kProgramPage + 0x70;
    EXPECT_EQ(FlashProgram(data.data(), address, sizeof data), 0);
    for (std::uint32_t n = 0; n < data.size(); ++n) EXPECT_EQ(flashWord(address + 4 * n), data[n]) << "word " << n;
    const std::vector<RegisterAccess> commands = writesTo(FLASH_CTRL_BASE + FMC2);
    ASSERT_EQ(commands.size(), 3u);
    for (const RegisterAccess& c : commands) EXPECT_EQ(c.value, kFlashCommandKey | FMC2_WRBUF);
    const std::vector<RegisterAccess> blocks = writesTo(FLASH_CTRL_BASE + FMA);
    ASSERT_EQ(blocks.size(), 3u);
    // FMA takes the start of the 128-byte block, 0x10000, although the first data word belongs at
    // 0x10070.
    EXPECT_EQ(blocks[0].value, kProgramPage + 0x00);
    EXPECT_EQ(blocks[1].value, kProgramPage + 0x80);
    EXPECT_EQ(blocks[2].value, kProgramPage + 0x100);
    // 0x10072 is not on a word boundary, so the call is refused.
    EXPECT_EQ(FlashProgram(data.data(), address + 2, 4), -1);
}

TEST_F(MemoryCallsTest, FlashProtectionIsOnlyEverAdded) {
    EXPECT_EQ(FlashProtectGet(kProgramPage), FlashReadWrite);
    EXPECT_EQ(FlashProtectSet(kProgramPage, FlashReadOnly), 0);
    EXPECT_EQ(FlashProtectGet(kProgramPage), FlashReadOnly);
    EXPECT_EQ(FlashProtectGet(kProgramPage + FLASH_PROTECT_BYTES), FlashReadWrite) << "the next block";
    // A cleared bit forbids programming. The comparison with all other bits set shows that no
    // other block of this word was touched.
    EXPECT_EQ(reg::read(SYSCTL_BASE + FMPPE0 + 4), ~(1u << 0)) << "block 32 is FMPPE1 bit 0";
    // Going back to read/write would mean setting a cleared bit again, so the call reports
    // failure.
    EXPECT_EQ(FlashProtectSet(kProgramPage, FlashReadWrite), -1);
    const std::uint32_t word = 0;
    EXPECT_EQ(FlashProgram(&word, kProgramPage, 4), -1);
    EXPECT_EQ(FlashErase(kProgramPage), -1);
    // Execute-only takes away more than read-only does, so this step is still allowed.
    EXPECT_EQ(FlashProtectSet(kProgramPage, FlashExecuteOnly), 0);
    EXPECT_EQ(FlashProtectGet(kProgramPage), FlashExecuteOnly);
    // Saved, the protection outlasts a reset.
    EXPECT_EQ(FlashProtectSave(), 0);
    // The saved protection belongs to this test's board alone; the next test builds a new one and
    // starts from read/write.
    host.board.resetChip(sim::ResetCause::External);
    EXPECT_EQ(FlashProtectGet(kProgramPage), FlashExecuteOnly);
}

TEST_F(MemoryCallsTest, EepromInitWaitsForTheStartUpAroundTheModulesReset) {
    // The module needs its clock before its registers can be used, and the clear that follows
    // keeps this enabling out of the log.
    SysCtlPeripheralEnable(SYSCTL_PERIPH_EEPROM0);
    accesses.clear();
    EXPECT_EQ(EEPROMInit(), EEPROM_INIT_OK);
    const std::vector<RegisterAccess> resets = writesTo(SYSCTL_BASE + SREEPROM);
    ASSERT_EQ(resets.size(), 2u);
    // The reset is asserted with 1 and released with 0; a third write or the other order would
    // fail.
    EXPECT_EQ(resets[0].value, 1u);
    EXPECT_EQ(resets[1].value, 0u);
    // EEDONE is polled before the reset and after it.
    const std::size_t reset = firstWrite(SYSCTL_BASE + SREEPROM);
    // Reads of EEDONE are sorted by their place in the log relative to the first SREEPROM write,
    // the one that asserts the reset.
    std::size_t pollsBefore = 0, pollsAfter = 0;
    for (std::size_t n = 0; n < accesses.size(); ++n)
        if (!accesses[n].write && accesses[n].address == EEPROM_BASE + EEDONE) ++(n < reset ? pollsBefore : pollsAfter);
    EXPECT_GE(pollsBefore, 1u);
    EXPECT_GE(pollsAfter, 1u);
    // 2048 bytes in 32 blocks make 64 bytes, or 16 words, a block. The block boundary test below
    // depends on that.
    EXPECT_EQ(EEPROMSizeGet(), 2048u);
    EXPECT_EQ(EEPROMBlockCountGet(), 32u);
}

TEST_F(MemoryCallsTest, EepromProgramAndReadCrossABlockBoundary) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_EEPROM0);
    ASSERT_EQ(EEPROMInit(), EEPROM_INIT_OK);
    const std::array<std::uint32_t, 4> data{11, 22, 33, 44};
    const std::uint32_t address = 14 * 4;  // words 14 and 15 of block 0, 0 and 1 of block 1
    EXPECT_EQ(EEPROMProgram(data.data(), address, sizeof data), 0u);
    // The model keeps the words in one flat array, so word w of block b is at 16 * b + w and the
    // first word of block 1 is words[16].
    const auto& words = host.board.chip.block<sim::Eeprom>("EEPROM").contents().words;
    EXPECT_EQ(words[14], 11u);
    EXPECT_EQ(words[15], 22u);
    EXPECT_EQ(words[16], 33u);
    EXPECT_EQ(words[17], 44u);
    std::array<std::uint32_t, 4> back{};
    EEPROMRead(back.data(), address, sizeof back);
    EXPECT_EQ(back, data);
}

TEST_F(MemoryCallsTest, UdmaCallsSetTheRegistersAndTheControlTable) {
    // The table base register needs 1024-byte alignment. The 256 words are 64 structures of four
    // words: 32 primary ones, then 32 alternate ones.
    alignas(1024) static std::uint32_t controlTable[256];
    static std::uint8_t source[16];
    static std::uint8_t destination[4];
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UDMA);
    accesses.clear();
    uDMAEnable();
    uDMAControlBaseSet(controlTable);
    EXPECT_EQ(reg::read(UDMA_BASE + DMASTAT) & DMASTAT_MASTEN, DMASTAT_MASTEN);
    EXPECT_EQ(reg::read(UDMA_BASE + DMACTLBASE),
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(controlTable)));

    // DMACHMAP1 holds channels 8 to 15 at four bits each, so channel 9 starts at bit 4.
    uDMAChannelAssign(UDMA_CH9_UART1TX);
    EXPECT_EQ(reg::read(UDMA_BASE + DMACHMAP1), 1u << 4) << "channel 9's field is DMACHMAP1 7:4";
    // Assigning encoding 0 after encoding 1 shows that the field is replaced, not ORed into. It
    // also leaves channel 9 with UART0TX for the rest of the test.
    uDMAChannelAssign(UDMA_CH9_UART0TX);
    EXPECT_EQ(reg::read(UDMA_BASE + DMACHMAP1), 0u);

    // Clearing all attributes first gives the enable below a known start, and it is the source of
    // the single DMAREQMASKCLR write counted further on.
    uDMAChannelAttributeDisable(UDMA_CHANNEL_UART0TX, UDMA_ATTR_ALL);
    uDMAChannelAttributeEnable(UDMA_CHANNEL_UART0TX, UDMA_ATTR_USEBURST | UDMA_ATTR_HIGH_PRIORITY);
    EXPECT_EQ(reg::read(UDMA_BASE + DMAUSEBURSTSET), 1u << 9);
    EXPECT_EQ(reg::read(UDMA_BASE + DMAPRIOSET), 1u << 9);
    EXPECT_EQ(reg::read(UDMA_BASE + DMAALTSET), 0u);
    EXPECT_EQ(writesTo(UDMA_BASE + DMAREQMASKCLR).size(), 1u);

    // The control word has to be set before the transfer: the transfer call is not given the
    // increments, yet the end pointers it stores depend on them.
    uDMAChannelControlSet(UDMA_CHANNEL_UART0TX | UDMA_PRI_SELECT,
                          UDMA_SIZE_8 | UDMA_SRC_INC_8 | UDMA_DST_INC_NONE | UDMA_ARB_4);
    uDMAChannelTransferSet(UDMA_CHANNEL_UART0TX | UDMA_PRI_SELECT, UDMA_MODE_BASIC, source, destination, sizeof source);
    // A structure is four words long, so channel 9's primary one starts at word 36.
    const std::uint32_t* s = controlTable + 4 * UDMA_CHANNEL_UART0TX;
    // The controller wants the address of the last item: 16 bytes from source end at source + 15.
    // The destination does not increment, so its end pointer is the address itself.
    EXPECT_EQ(s[0], static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(source + 15)));
    EXPECT_EQ(s[1], static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(destination)));
    // The size field holds the count minus one, 15 for 16 items; uDMAChannelSizeGet adds the one
    // back.
    EXPECT_EQ(s[2], UDMA_DST_INC_NONE | UDMA_ARB_4 | 15u << 4 | UDMA_MODE_BASIC);
    EXPECT_EQ(uDMAChannelModeGet(UDMA_CHANNEL_UART0TX), UDMA_MODE_BASIC);
    EXPECT_EQ(uDMAChannelSizeGet(UDMA_CHANNEL_UART0TX), 16u);
    // The alternate structure of the same channel, a word each: its own words.
    uDMAChannelControlSet(UDMA_CHANNEL_UART0TX | UDMA_ALT_SELECT, UDMA_SIZE_32 | UDMA_SRC_INC_32 | UDMA_DST_INC_32);
    uDMAChannelTransferSet(UDMA_CHANNEL_UART0TX | UDMA_ALT_SELECT, UDMA_MODE_PINGPONG, source, destination, 4);
    // The alternate structures follow the 32 primary ones, so channel 9's is number 41 and starts
    // at word 164.
    const std::uint32_t* alternate = controlTable + 4 * (32 + UDMA_CHANNEL_UART0TX);
    // Four items of four bytes cover 16 bytes, and the last item starts at source + 12.
    EXPECT_EQ(alternate[0], static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(source + 12)));
    EXPECT_EQ(alternate[2], UDMA_SIZE_32 | UDMA_SRC_INC_32 | UDMA_DST_INC_32 | 3u << 4 | UDMA_MODE_PINGPONG);
    EXPECT_EQ(s[2] & 0xF, UDMA_MODE_BASIC) << "the primary kept";

    uDMAChannelEnable(UDMA_CHANNEL_UART0TX);
    EXPECT_TRUE(uDMAChannelIsEnabled(UDMA_CHANNEL_UART0TX));
    uDMAChannelDisable(UDMA_CHANNEL_UART0TX);
    EXPECT_FALSE(uDMAChannelIsEnabled(UDMA_CHANNEL_UART0TX));
    uDMAChannelRequest(UDMA_CHANNEL_SW);
    // The request is judged by the value written, the last one in the log, with the software
    // channel being number 30.
    EXPECT_EQ(writesTo(UDMA_BASE + DMASWREQ).back().value, 1u << 30);
    EXPECT_EQ(uDMAIntStatus(), 0u);
    uDMAIntClear(1u << 9);
    EXPECT_EQ(writesTo(UDMA_BASE + DMACHIS).back().value, 1u << 9);
}

}  // namespace
