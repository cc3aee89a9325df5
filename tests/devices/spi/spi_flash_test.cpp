// The 25-series SPI flash: identification, the status register and write enable, reads, page
// programs and erases with their write-in-progress time, protection, power-down, commands cut
// short, and the array kept in a file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sim/devices/spi_flash/spi_flash.h"
#include "sim/input/store_file.h"
#include "tests/devices/spi/spi_bench.h"

namespace sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every exchange with the part goes through command(), so one call is one CS# transaction.
// Simulated time passes only where a test or waitWhileBusy() advances the clock, which lets the
// tests check busy times to the picosecond.
class SpiFlashTest : public ::testing::Test {
protected:
    // One transaction: CS# low, the bytes, CS# high; what came back on SO.
    Bytes command(const Bytes& bytes) {
        bench.low(cs);
        // The answer is as long as what was sent and lines up with it byte for byte. What the part
        // sends in reply to the opcode therefore starts at index 1 at the earliest.
        const Bytes in = bench.transfer(bytes);
        bench.high(cs);
        return in;
    }
    // The second byte only supplies clocks for the register to come out. This also works during a
    // write, when other commands are ignored.
    std::uint8_t status() { return command({0x05, 0})[1]; }
    // The 24-bit address goes out most significant byte first, followed by n zero bytes that clock
    // the data out. The first four bytes of the answer belong to the opcode and address and are
    // dropped.
    Bytes read(std::uint32_t address, std::size_t n) {
        Bytes bytes{0x03, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                    static_cast<std::uint8_t>(address)};
        bytes.resize(4 + n, 0);
        const Bytes in = command(bytes);
        return Bytes(in.begin() + 4, in.end());
    }
    // Write enable needs a transaction of its own before each program, because the latch clears
    // when a write completes. This returns while the program is still running; call
    // waitWhileBusy() before reading the array. If the part refuses the program, the latch stays
    // set.
    void program(std::uint32_t address, const Bytes& data) {
        command({0x06});
        Bytes bytes{0x02, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                    static_cast<std::uint8_t>(address)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        command(bytes);
    }
    // Polls once per simulated millisecond. The limit of 1000 polls lets a part that never
    // finishes show up in the checks that follow instead of hanging the test.
    void waitWhileBusy() {
        for (int n = 0; n < 1000 && (status() & SpiFlash::kBusy); ++n) bench.clock.advanceBy(milliseconds(1));
    }

    test::SpiBench bench;
    Terminal& cs = bench.terminal("CS#", Drive::High);
    Terminal& so = bench.misoTerminal();
    // Declared last because it is built from the bench's clock and bus and from both terminals,
    // which must exist first.
    SpiFlash flash{"flash", bench.clock, bench.bus, cs, so};
};

TEST_F(SpiFlashTest, IdentifiesItselfInBothClockModes) {
    for (const bool mode3 : {false, true}) {
        bench.idle(mode3);
        // The three ID bytes repeat for as long as the clock runs, so the fourth answer byte is
        // 0xEF again.
        EXPECT_EQ(command({0x9F, 0, 0, 0, 0}), (Bytes{0, 0xEF, 0x30, 0x10, 0xEF})) << "mode " << (mode3 ? 3 : 0);
        EXPECT_EQ(command({0x90, 0, 0, 0, 0, 0}), (Bytes{0, 0, 0, 0, 0xEF, 0x10}));
        // Address 1 starts with the device ID, so the two bytes come in the opposite order from
        // address 0.
        EXPECT_EQ(command({0x90, 0, 0, 1, 0, 0}), (Bytes{0, 0, 0, 0, 0x10, 0xEF}));
    }
    EXPECT_EQ(so.net().level(), Level::Floating) << "SO undriven once deselected";
}

TEST_F(SpiFlashTest, AnErasedArrayReadsFfAndReadsWrapAtTheEnd) {
    EXPECT_EQ(read(0, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // These two bytes fill the last two addresses, 0xFFFE and 0xFFFF. The read further down starts
    // there and takes its third byte from address 0.
    program(SpiFlash::kBytes - 2, {0x01, 0x02});
    waitWhileBusy();
    program(0, {0x03});
    waitWhileBusy();
    EXPECT_EQ(read(SpiFlash::kBytes - 2, 3), (Bytes{0x01, 0x02, 0x03}));
    // Opcode, three address bytes and the dummy make five, so data starts at index 5. The 0xFF
    // after 0x03 is address 1, still erased.
    const Bytes fast = command({0x0B, 0x00, 0x00, 0x00, 0xAA, 0, 0});
    EXPECT_EQ(Bytes(fast.begin() + 5, fast.end()), (Bytes{0x03, 0xFF})) << "FAST READ after its dummy byte";
}

TEST_F(SpiFlashTest, WriteEnableLatchGatesEveryWrite) {
    EXPECT_EQ(status(), 0);
    command({0x06});
    EXPECT_EQ(status(), SpiFlash::kWel);
    command({0x04});
    EXPECT_EQ(status(), 0);
    // A page program without WREN does nothing.
    command({0x02, 0, 0, 0, 0x00});
    // Neither BUSY nor WEL is set, so the program was not started and left no latch behind.
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(read(0, 1), Bytes{0xFF});
    // WREN with a second byte is not WREN.
    command({0x06, 0x00});
    EXPECT_EQ(status(), 0);
}

TEST_F(SpiFlashTest, APageProgramTakesItsTimeAndOnlyClearsBits) {
    program(0x100, {0xF0, 0x0F});
    EXPECT_EQ(status(), SpiFlash::kBusy | SpiFlash::kWel);
    EXPECT_EQ(read(0x100, 1), Bytes{0x00}) << "while busy only RDSR is taken: SO stays undriven";
    EXPECT_EQ(so.net().level(), Level::Floating);
    // Sending commands takes no simulated time, so the busy period is still counted from the
    // moment CS# rose. One picosecond before its end the part must still be busy.
    bench.clock.advanceBy(SpiFlash::kPageProgramTime - picoseconds(1));
    EXPECT_TRUE(status() & SpiFlash::kBusy);
    bench.clock.advanceBy(picoseconds(1));
    EXPECT_EQ(status(), 0) << "done: BUSY and WEL clear";
    EXPECT_EQ(read(0x100, 3), (Bytes{0xF0, 0x0F, 0xFF}));
    program(0x100, {0x3C, 0xFF});
    waitWhileBusy();
    // 0xF0 & 0x3C is 0x30, and 0x0F & 0xFF stays 0x0F. Turning a 0 back into a 1 takes an erase.
    EXPECT_EQ(read(0x100, 2), (Bytes{0x30, 0x0F})) << "programming ANDs into what is there";
}

TEST_F(SpiFlashTest, AProgramWrapsInsideItsPage) {
    Bytes data(SpiFlash::kPageBytes + 2);
    // The cast wraps the values, so bytes 256 and 257 are 0x00 and 0x01.
    for (std::size_t n = 0; n < data.size(); ++n) data[n] = static_cast<std::uint8_t>(n);
    program(0x2FE, data);  // starts two bytes before the end of page 0x200
    waitWhileBusy();
    // The first two bytes went to 0x2FE and 0x2FF, the rest from 0x200 on; the last two sent
    // overwrote the first two.
    EXPECT_EQ(read(0x2FE, 2), (Bytes{0x00, 0x01}));
    // Byte 2 is the first one past the end of the page, so it lands at 0x200.
    EXPECT_EQ(read(0x200, 3), (Bytes{0x02, 0x03, 0x04}));
    EXPECT_EQ(read(0x300, 1), Bytes{0xFF}) << "the next page untouched";
}

TEST_F(SpiFlashTest, ErasesOfEachSize) {
    struct EraseCase {
        const char* name;
        Bytes command;
        Time time;
        std::uint32_t first, end;  // the range that reads erased afterwards
    };
    // The sector command's address, 0x1234, lies inside the sector, and the whole of 0x1000 to
    // 0x1FFF is erased. The array is a single block long, so the block and chip erases clear the
    // same range and differ in their time.
    const EraseCase cases[] = {
        {"sector", {0x20, 0x00, 0x12, 0x34}, SpiFlash::kSectorEraseTime, 0x1000, 0x2000},
        {"block", {0xD8, 0x00, 0x00, 0x00}, SpiFlash::kBlockEraseTime, 0, SpiFlash::kBytes},
        {"chip", {0xC7}, SpiFlash::kChipEraseTime, 0, SpiFlash::kBytes},
        {"chip (0x60)", {0x60}, SpiFlash::kChipEraseTime, 0, SpiFlash::kBytes},
    };
    for (const EraseCase& c : cases) {
        // The probes sit on both sides of each sector boundary. They are programmed to zero again
        // for each case, since the case before has erased some or all of them.
        for (const std::uint32_t at : {0x0FFFu, 0x1000u, 0x1FFFu, 0x2000u}) {
            program(at, {0x00});
            waitWhileBusy();
        }
        command({0x06});
        command(c.command);
        EXPECT_TRUE(status() & SpiFlash::kBusy) << c.name;
        bench.clock.advanceBy(c.time);
        EXPECT_EQ(status(), 0) << c.name;
        // For the sector case 0x1000 and 0x1FFF read 0xFF, while 0x0FFF and 0x2000 keep their
        // 0x00.
        for (const std::uint32_t at : {0x0FFFu, 0x1000u, 0x1FFFu, 0x2000u})
            EXPECT_EQ(read(at, 1)[0], at >= c.first && at < c.end ? 0xFF : 0x00) << c.name << " at " << at;
    }
}

TEST_F(SpiFlashTest, BlockProtectBitsProtectTheArray) {
    command({0x06});
    command({0x01, 0x1C});  // BP0-BP2
    EXPECT_TRUE(status() & SpiFlash::kBusy);
    bench.clock.advanceBy(SpiFlash::kWriteStatusTime);
    EXPECT_EQ(status(), 0x1C);
    program(0, {0x00});
    // WEL remains set because no write completed to clear it.
    EXPECT_EQ(status(), 0x1C | SpiFlash::kWel) << "refused: nothing runs";
    EXPECT_EQ(read(0, 1), Bytes{0xFF});
    command({0x06});
    // The protect bits guard the array but not the status register, so they can be cleared again
    // this way.
    command({0x01, 0x00});
    bench.clock.advanceBy(SpiFlash::kWriteStatusTime);
    program(0, {0x00});
    waitWhileBusy();
    EXPECT_EQ(read(0, 1), Bytes{0x00});
}

TEST_F(SpiFlashTest, ACommandCutInsideAByteDoesNothing) {
    command({0x06});
    bench.low(cs);
    bench.transfer({0x02, 0x00, 0x00, 0x00, 0x00});
    // A complete data byte has already arrived, yet the three extra bits void the whole command
    // when CS# rises. WEL still being set shows that no program ran.
    bench.clockBits(3);
    bench.high(cs);
    EXPECT_EQ(status(), SpiFlash::kWel);
    EXPECT_EQ(read(0, 1), Bytes{0xFF});
}

TEST_F(SpiFlashTest, PowerDownTakesOnlyTheRelease) {
    command({0xB9});
    EXPECT_TRUE(flash.poweredDown());
    EXPECT_EQ(command({0x9F, 0, 0, 0}), (Bytes{0, 0, 0, 0})) << "no answer while powered down";
    // The opcode and three dummies take four bytes, so the ID is at index 4. The same command also
    // wakes the part, as the next check shows.
    EXPECT_EQ(command({0xAB, 0, 0, 0, 0}), (Bytes{0, 0, 0, 0, 0x10})) << "the device ID after three dummies";
    EXPECT_FALSE(flash.poweredDown());
    EXPECT_EQ(command({0x9F, 0})[1], 0xEF);
}

// Adds a directory for the flash's file. SetUp() leaves the file absent and the flash without one,
// so each test decides when to call keepIn().
class SpiFlashFileTest : public SpiFlashTest {
protected:
    void SetUp() override {
        // The process ID keeps test processes running at the same time out of each other's files.
        // Tests within one process share the name, so TearDown() has to remove the directory
        // between them.
        dir = std::filesystem::temp_directory_path() / ("spi_flash_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "flash.bin").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string contents() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(SpiFlashFileTest, AMissingFileIsCreatedErasedAndFollowsEachCompletedProgram) {
    flash.keepIn(path);
    // Reads the file afresh on each call and skips the header, leaving the array's bytes, so
    // offsets into the result are flash addresses.
    const auto payload = [this] { return contents().substr(StoreFile::kHeaderBytes); };
    ASSERT_EQ(payload(), std::string(SpiFlash::kBytes, '\xFF'));
    program(0x10, {'h', 'i'});
    EXPECT_EQ(payload().substr(0x10, 2), "\xFF\xFF") << "not before the program completes";
    waitWhileBusy();
    EXPECT_EQ(payload().substr(0x10, 2), "hi");
    // The directory must hold exactly one entry, the flash's own file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";

    // A second flash on the same file finds the bytes, as after a restart of the simulator.
    test::SpiBench other;
    Terminal& otherCs = other.terminal("CS#", Drive::High);
    // It has its own clock and bus, so the file is the only thing the two parts share.
    SpiFlash again{"flash", other.clock, other.bus, otherCs, other.misoTerminal()};
    again.keepIn(path);
    EXPECT_EQ(again.at(0x10), 'h');
    EXPECT_EQ(again.at(0x11), 'i');
}

TEST_F(SpiFlashFileTest, AFileThatIsNotOneOfThisPartsIsRefused) {
    flash.keepIn(path);
    const std::string sound = contents();
    struct BadCase {
        const char* name;
        std::string file;
        const char* says;
    };
    std::string damaged = sound;
    // One flipped bit behind the header leaves the length right, so only the checksum can catch
    // it.
    damaged[StoreFile::kHeaderBytes + 100] ^= 1;
    const BadCase cases[] = {
        {"a raw image", std::string(SpiFlash::kBytes, '\xFF'), "it has 65536 bytes, one holds 65564"},
        {"cut short", sound.substr(0, 1000), "it has 1000 bytes"},
        {"damaged", damaged, "damaged: its checksum does not match"},
    };
    for (const BadCase& c : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // keepIn() opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        // Each round's part gets a chip select net of its own, held high, so it stays deselected
        // on the shared bus.
        SpiFlash fresh{"flash", bench.clock, bench.bus, bench.terminal("CS#", Drive::High), bench.misoTerminal()};
        try {
            fresh.keepIn(path);
            ADD_FAILURE() << c.name << " taken";
        } catch (const StoreFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(contents(), c.file) << c.name << ": the file left as it was";
        // A refused file is not adopted either, so later programs have nowhere to write over it.
        EXPECT_TRUE(fresh.file().empty());
    }
    EXPECT_THROW(flash.keepIn(dir.string()), StoreFileError) << "a directory";
}

}  // namespace
}  // namespace sim
