// EEPROM: its register contract, the start-up, a word's write time and the accesses refused
// meanwhile, the offset's stepping, block selection, protection with passwords, hiding, the
// interrupt on a finished write and its contents kept over a reset.
#include "sim/peripherals/eeprom/eeprom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/eeprom.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

constexpr Time kEepromStartup = microseconds(20);
constexpr Time kEepromWrite = microseconds(110);
// The smallest step used here. A test stops this much before a deadline, checks that nothing has
// finished, then advances by it and checks that it has, which pins the duration to the picosecond.
constexpr Time kEepromJustShort = picoseconds(1);

// The constructor lets the start-up time pass, so tests using this fixture begin with an EEPROM
// that accepts accesses. A test that calls reset() must wait out the start-up again itself.
struct EepromFixture {
    Clock clock;
    ChipStorage storage;
    Eeprom eeprom{clock, storage};

    EepromFixture() { clock.advanceBy(kEepromStartup); }
    void select(std::uint32_t block, std::uint32_t offset) {
        eeprom.write(EEBLOCK, block);
        eeprom.write(EEOFFSET, offset);
    }
    // Returns with the write time already past, so a following access is not refused as busy. A
    // write refused for lack of permission passes the same time without an error; the caller has
    // to look at the contents or at EEDONE.
    void writeWord(std::uint32_t block, std::uint32_t offset, std::uint32_t value) {
        select(block, offset);
        eeprom.write(EERDWR, value);
        clock.advanceBy(kEepromWrite);
    }
    // Leaves the block and offset selected, like writeWord, so a test must not count on an earlier
    // selection after calling either. A refused read comes back as 0.
    std::uint32_t readWord(std::uint32_t block, std::uint32_t offset) {
        select(block, offset);
        return eeprom.read(EERDWR);
    }
    // Sets a password of a single word. A longer one needs EEPASS1 written as well, as the test of
    // block 0 does.
    void setPassword(std::uint32_t block, std::uint32_t word) {
        eeprom.write(EEBLOCK, block);
        eeprom.write(EEPASS0, word);
    }
};

TEST(Eeprom, RegisterContract) {
    const std::vector<ExpectedRegister> rows{
        {"EESIZE", EESIZE, 0x00200200, 0, Kind::ReadOnly},
        {"EEBLOCK", EEBLOCK, 0, 0, Kind::Live},  // only the blocks there are
        {"EEOFFSET", EEOFFSET, 0, 0xF},
        {"EERDWR", EERDWR, 0, 0, Kind::Live},
        {"EERDWRINC", EERDWRINC, 0, 0, Kind::Live},
        {"EEDONE", EEDONE, EEDONE_WORKING, 0, Kind::Live},  // starting up
        {"EESUPP", EESUPP, 0, 0, Kind::ReadOnly},
        {"EEUNLOCK", EEUNLOCK, EEUNLOCK_UNLOCKED, 0, Kind::Live},
        {"EEPROT", EEPROT, 0, 0, Kind::Live},
        {"EEPASS0", EEPASS0, 0, 0, Kind::Live},
        {"EEPASS1", EEPASS1, 0, 0, Kind::Live},
        {"EEPASS2", EEPASS2, 0, 0, Kind::Live},
        {"EEINT", EEINT, 0, EEINT_INT},
        {"EEHIDE", EEHIDE, 0, 0, Kind::Live},
        {"EEDBGME", EEDBGME, 0, 0, Kind::Live},
        {"EEPROMPP", EEPROMPP, 0x1F, 0, Kind::ReadOnly},
    };
    // No time passes between building the EEPROM and handing it over, which is why the EEDONE row
    // expects it to be working.
    Clock clock;
    ChipStorage storage;
    expectRegisterContract([&] { return std::make_unique<Eeprom>(clock, storage); }, rows);
}

// Uses its own clock and EEPROM instead of the fixture, whose constructor would already have
// skipped the start-up.
TEST(Eeprom, StartsUpAfterResetThenReadsErased) {
    Clock clock;
    ChipStorage storage;
    Eeprom eeprom(clock, storage);
    clock.advanceBy(kEepromStartup - kEepromJustShort);
    EXPECT_EQ(eeprom.read(EEDONE) & EEDONE_WORKING, EEDONE_WORKING);
    EXPECT_EQ(eeprom.read(EERDWR), 0u) << "read while starting up";
    EXPECT_EQ(eeprom.read(EEDONE), EEDONE_WORKING | EEDONE_WRBUSY);
    clock.advanceBy(kEepromJustShort);
    // Only WORKING is compared, since the read refused a moment ago has left WRBUSY behind.
    EXPECT_EQ(eeprom.read(EEDONE) & EEDONE_WORKING, 0u);
    EXPECT_EQ(eeprom.read(EERDWR), EEPROM_ERASED);
}

// A write holds EEDONE at WORKING for its whole 110 microseconds, and contentsChanged is emitted
// once, at the end. The access made in between must leave both the data and the offset alone.
TEST(Eeprom, AWriteTakesItsTimeAndRefusesAccessesMeanwhile) {
    EepromFixture f;
    int changes = 0;
    const Subscription s = f.eeprom.contentsChanged.subscribe([&] { ++changes; });
    f.select(3, 5);
    f.eeprom.write(EERDWR, 0xCAFEF00D);
    EXPECT_EQ(f.eeprom.read(EEDONE), EEDONE_WORKING);
    f.eeprom.write(EERDWRINC, 1);  // refused: it neither writes nor steps
    EXPECT_EQ(f.eeprom.read(EEDONE), EEDONE_WORKING | EEDONE_WRBUSY);
    EXPECT_EQ(f.eeprom.read(EEOFFSET), 5u);
    f.clock.advanceBy(kEepromWrite - kEepromJustShort);
    EXPECT_EQ(changes, 0);
    f.clock.advanceBy(kEepromJustShort);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.eeprom.read(EEDONE) & EEDONE_WORKING, 0u);
    EXPECT_EQ(f.eeprom.read(EERDWR), 0xCAFEF00Du);
    // Words lie block after block, 16 to a block, so block 3, offset 5 is word 53.
    EXPECT_EQ(f.eeprom.contents().words[3 * 16 + 5], 0xCAFEF00Du);
    // The next write that starts clears the refusal's status.
    f.eeprom.write(EERDWR, 7);
    // Comparing the full value, not just the WORKING bit, shows that WRBUSY is gone.
    EXPECT_EQ(f.eeprom.read(EEDONE), EEDONE_WORKING);
}

// Starting at offset 14, the three writes land at 14, 15 and 0, which leaves the offset at 1.
TEST(Eeprom, IncrementingAccessesStepTheOffsetWithinTheBlock) {
    EepromFixture f;
    f.select(2, 14);
    for (const std::uint32_t v : {0xA0u, 0xA1u, 0xA2u}) {
        f.eeprom.write(EERDWRINC, v);
        // Each write has to finish first: one made while busy would be refused and would not step
        // the offset.
        f.clock.advanceBy(kEepromWrite);
    }
    EXPECT_EQ(f.eeprom.read(EEOFFSET), 1u) << "wraps to 0 within the block";
    EXPECT_EQ(f.eeprom.read(EEBLOCK), 2u);
    f.eeprom.write(EEOFFSET, 14);
    EXPECT_EQ(f.eeprom.read(EERDWRINC), 0xA0u);
    EXPECT_EQ(f.eeprom.read(EERDWRINC), 0xA1u);
    EXPECT_EQ(f.eeprom.read(EERDWRINC), 0xA2u);
    // Offset 0 of block 3 is where the third value would land if the step carried into the next
    // block.
    EXPECT_EQ(f.readWord(3, 0), EEPROM_ERASED) << "the next block was written";
}

TEST(Eeprom, ABlockItDoesNotHaveIsNotSelected) {
    EepromFixture f;
    f.eeprom.write(EEBLOCK, 7);
    // The count of blocks is the first number past the last block. The write is dropped, not cut
    // down to a valid number, so 7 stays selected.
    f.eeprom.write(EEBLOCK, EEPROM_BLOCKS);
    EXPECT_EQ(f.eeprom.read(EEBLOCK), 7u);
}

// Protection by PROT, with and without a password, locked and unlocked: may the block be read,
// may it be written.
struct EepromProtectionCase {
    std::uint32_t prot;
    bool password;
    // Whether the password is given after the reset. It has no meaning in a row without a
    // password, so it is false there.
    bool unlocked;
    bool reads, writes;
};

// Each PROT value appears three times: without a password, locked, and unlocked. A block without a
// password allows the same as an unlocked one.
const EepromProtectionCase kEepromProtections[] = {
    {EEPROT_RW_LRO_URW, false, false, true, true},  {EEPROT_RW_LRO_URW, true, false, true, false},
    {EEPROT_RW_LRO_URW, true, true, true, true},    {EEPROT_NA_LNA_URW, false, false, true, true},
    {EEPROT_NA_LNA_URW, true, false, false, false}, {EEPROT_NA_LNA_URW, true, true, true, true},
    {EEPROT_RO_LNA_URO, false, false, true, false}, {EEPROT_RO_LNA_URO, true, false, false, false},
    {EEPROT_RO_LNA_URO, true, true, true, false},
};

TEST(Eeprom, ProtectionDecidesWhatALockedOrUnlockedBlockAllows) {
    constexpr std::uint32_t kBlock = 5;
    constexpr std::uint32_t kPassword = 0x600DF00D;
    for (const EepromProtectionCase& c : kEepromProtections) {
        SCOPED_TRACE("PROT " + std::to_string(c.prot) + (c.password ? " with" : " without") + " password" +
                     (c.unlocked ? ", unlocked" : ""));
        EepromFixture f;
        // The word is stored before PROT is set, because a read-only block would refuse it
        // afterwards.
        f.writeWord(kBlock, 0, 0x11);
        f.eeprom.write(EEBLOCK, kBlock);
        f.eeprom.write(EEPROT, c.prot);
        if (c.password) f.setPassword(kBlock, kPassword);
        // A reset locks what has a password; the contents stay.
        f.eeprom.reset();
        f.clock.advanceBy(kEepromStartup);
        // EEUNLOCK speaks for the selected block, so the block is selected again before the lock
        // is read or opened.
        f.eeprom.write(EEBLOCK, kBlock);
        EXPECT_EQ(f.eeprom.read(EEUNLOCK), c.password ? 0u : EEUNLOCK_UNLOCKED);
        if (c.unlocked) {
            f.eeprom.write(EEUNLOCK, kPassword);
            EXPECT_EQ(f.eeprom.read(EEUNLOCK), EEUNLOCK_UNLOCKED);
        }
        // Since 0x11 was stored, a result of 0 can only mean that the read was refused.
        EXPECT_EQ(f.readWord(kBlock, 0), c.reads ? 0x11u : 0u);
        EXPECT_EQ(f.eeprom.read(EEDONE) & EEDONE_NOPERM, c.reads ? 0u : EEDONE_NOPERM);
        f.writeWord(kBlock, 0, 0x22);
        // Looks at the stored word directly, as a locked block may refuse the read: a write into a
        // locked EEPROT_NA_LNA_URW block would otherwise be checked against 0.
        EXPECT_EQ(f.eeprom.contents().words[kBlock * 16], c.writes ? 0x22u : 0x11u);
    }
}

// The password has two words, 1 and 2, and the later attempt to replace the second with 3 is
// ignored. Block 9 has no password of its own, yet refuses writes until block 0 is unlocked.
TEST(Eeprom, BlockZerosPasswordLocksEveryBlockUntilGiven) {
    EepromFixture f;
    f.eeprom.write(EEBLOCK, 0);
    f.eeprom.write(EEPASS0, 1);
    f.eeprom.write(EEPASS1, 2);
    EXPECT_EQ(f.eeprom.read(EEPASS1), 1u) << "tells that the word is set";
    f.eeprom.write(EEPASS1, 3);  // set once only
    f.eeprom.reset();
    f.clock.advanceBy(kEepromStartup);
    f.writeWord(9, 0, 0x99);
    EXPECT_EQ(f.eeprom.contents().words[9 * 16], EEPROM_ERASED) << "written while the module is locked";
    f.eeprom.write(EEBLOCK, 0);
    f.eeprom.write(EEUNLOCK, 1);
    f.eeprom.write(EEUNLOCK, 3);  // wrong: starts over
    EXPECT_EQ(f.eeprom.read(EEUNLOCK), 0u);
    // The wrong word also discarded the 1 given before it, so the sequence has to begin again from
    // the first word.
    f.eeprom.write(EEUNLOCK, 1);
    f.eeprom.write(EEUNLOCK, 2);
    EXPECT_EQ(f.eeprom.read(EEUNLOCK), EEUNLOCK_UNLOCKED);
    f.writeWord(9, 0, 0x99);
    EXPECT_EQ(f.eeprom.contents().words[9 * 16], 0x99u);
}

TEST(Eeprom, HiddenBlocksRefuseEveryAccessUntilReset) {
    EepromFixture f;
    f.writeWord(4, 1, 0x44);
    // Bit n hides block n. The data is only out of reach: after the reset the same word reads 0x44
    // again.
    f.eeprom.write(EEHIDE, 1u << 4);
    f.eeprom.write(EEHIDE, 0);  // cannot be shown again
    EXPECT_EQ(f.readWord(4, 1), 0u);
    EXPECT_EQ(f.eeprom.read(EEDONE) & EEDONE_NOPERM, EEDONE_NOPERM);
    f.eeprom.reset();
    f.clock.advanceBy(kEepromStartup);
    EXPECT_EQ(f.readWord(4, 1), 0x44u);
}

// The signal goes through the shared ChipStorage, which is how the EEPROM reaches the flash
// controller without knowing it. The first write ends with EEINT clear and stays silent, so only
// the second is counted.
TEST(Eeprom, AFinishedWriteTellsTheFlashControllerWhenItsInterruptIsEnabled) {
    EepromFixture f;
    int done = 0;
    const Subscription s = f.storage.eepromDone.subscribe([&] { ++done; });
    f.writeWord(0, 0, 1);
    EXPECT_EQ(done, 0);
    f.eeprom.write(EEINT, EEINT_INT);
    f.writeWord(0, 1, 1);
    EXPECT_EQ(done, 1);
}

TEST(Eeprom, AWriteCutShortByAResetIsLost) {
    EepromFixture f;
    f.select(1, 1);
    f.eeprom.write(EERDWR, 0x12);
    f.eeprom.reset();
    // This passes both the new start-up and the moment the cancelled write would have finished, so
    // a completion left pending would show up in word 1 * 16 + 1 = 17.
    f.clock.advanceBy(kEepromWrite);
    EXPECT_EQ(f.eeprom.contents().words[17], EEPROM_ERASED);
}

TEST(Eeprom, TheDebuggersMassEraseTakesTheKeyAndClearsEverything) {
    EepromFixture f;
    f.writeWord(6, 6, 0);
    f.setPassword(6, 5);
    f.eeprom.write(EEDBGME, EEDBGME_ME);  // without the key
    // Longer than the 12 ms an accepted erase needs below, so one wrongly started without the key
    // would have finished by now.
    f.clock.advanceBy(milliseconds(20));
    EXPECT_EQ(f.eeprom.contents().words[6 * 16 + 6], 0u);
    f.eeprom.write(EEDBGME, (EEDBGME_KEY << EEDBGME_KEY_SHIFT) | EEDBGME_ME);
    EXPECT_EQ(f.eeprom.read(EEDONE) & EEDONE_WORKING, EEDONE_WORKING);
    f.clock.advanceBy(milliseconds(12));
    // Compares the whole contents, not just the word written above.
    EXPECT_EQ(f.eeprom.contents(), Eeprom::erased());
}

}  // namespace
}  // namespace sim
