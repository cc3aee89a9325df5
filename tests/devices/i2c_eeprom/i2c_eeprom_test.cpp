// The 24LC256 on its bus: page writes and their wrap, the write cycle and acknowledge polling,
// the address pointer, sequential reads, write protection, and its contents kept in a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {
namespace {

constexpr std::uint8_t kChip = I2cEeprom::kBaseAddress;

// A directory of this test's own, removed at the end.
class TempDirectory {
public:
    // The process id keeps test programs running at the same time apart. Two of these objects in
    // one process would share the directory, and the first to go would remove it for both, so keep
    // one alive at a time.
    TempDirectory()
        : path_(std::filesystem::temp_directory_path() / ("i2c_eeprom_test." + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Returns the file's bytes unchanged, thanks to binary mode; a file that cannot be opened gives an
// empty vector.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds the clock, the two lines and the bus, but no chip: each test builds its own, with the file
// or write-protect pin it needs. Being local to the test, the chip goes before the bus and clock
// it was given.
class I2cEepromTest : public ::testing::Test {
protected:
    // Pull-ups hold both lines high, the idle state of an I2C bus, whenever nobody pulls them low.
    I2cEepromTest() {
        scl.set(scl.attach("pull-up"), Drive::PullUp);
        sda.set(sda.attach("pull-up"), Drive::PullUp);
        bus.connect(scl, sda);
    }
    // A write transaction: the address bytes and the data; false when something was not acknowledged.
    bool write(std::uint16_t address, const std::vector<std::uint8_t>& data) {
        // The address goes out high byte first, 0x1234 as 0x12 then 0x34. The chain stops at the
        // first byte not acknowledged, and no data follows it.
        bool acknowledged = bus.start(kChip, false) && bus.write(address >> 8) && bus.write(address & 0xFF);
        for (const std::uint8_t b : data) acknowledged = acknowledged && bus.write(b);
        // Sent after a refusal too, so that the next transaction finds the bus free. After
        // accepted data it is this STOP that begins the write cycle.
        bus.stop();
        return acknowledged;
    }
    // A random read: the address written, a repeated START, `count` bytes read.
    std::vector<std::uint8_t> read(std::uint16_t address, std::size_t count) {
        std::vector<std::uint8_t> bytes;
        // A refusal anywhere here leaves the result empty, so a comparison with expected bytes
        // fails. Each byte but the last is acknowledged: for a count of 2, read(true) and then
        // read(false), which tells the chip to stop sending.
        if (bus.start(kChip, false) && bus.write(address >> 8) && bus.write(address & 0xFF) && bus.start(kChip, true))
            for (std::size_t n = 0; n < count; ++n) bytes.push_back(bus.read(n + 1 < count));
        bus.stop();
        return bytes;
    }

    Clock clock;
    Net scl{clock, "SCL"};
    Net sda{clock, "SDA"};
    I2cBus bus;
};

// Time moves only when the test advances the clock, so the chip can be examined in the middle of
// its write cycle and on both sides of its end.
TEST_F(I2cEepromTest, APageWriteLandsAfterItsWriteCycleDuringWhichTheChipAcknowledgesNothing) {
    I2cEeprom eeprom("eeprom", clock, bus, kChip);
    EXPECT_EQ(read(0x0100, 2), (std::vector<std::uint8_t>{0xFF, 0xFF})) << "erased";
    ASSERT_TRUE(write(0x0100, {1, 2, 3}));
    EXPECT_TRUE(eeprom.writing());
    EXPECT_FALSE(bus.start(kChip, false)) << "busy: the address is not acknowledged";
    bus.stop();
    // Stops one picosecond short of the end, where the old contents must still show and a read
    // must be refused as well; the single picosecond added below then completes the write.
    clock.advanceBy(I2cEeprom::kWriteCycle - picoseconds(1));
    EXPECT_EQ(eeprom.byte(0x0100), 0xFF) << "the cells change at the end of the cycle";
    EXPECT_FALSE(bus.start(kChip, true));
    bus.stop();
    clock.advanceBy(picoseconds(1));
    EXPECT_FALSE(eeprom.writing());
    // The fourth byte was not written and is still erased, so the write changed no more than it
    // was given.
    EXPECT_EQ(read(0x0100, 4), (std::vector<std::uint8_t>{1, 2, 3, 0xFF}));
    EXPECT_EQ(eeprom.writeCycles(), 1u);
}

TEST_F(I2cEepromTest, AddressingAndWrapping) {
    struct Case {
        const char* name;
        std::uint16_t address;
        std::vector<std::uint8_t> data;
        std::uint16_t checkAt;
        std::vector<std::uint8_t> expected;
    };
    // One byte more than a page, counting from 0. With 64-byte pages the last byte, 64, wraps onto
    // the first and replaces the 0 there, while the second keeps its 1.
    std::vector<std::uint8_t> countingPastAPage(I2cEeprom::kPageSize + 1);
    for (std::size_t n = 0; n < countingPastAPage.size(); ++n) countingPastAPage[n] = static_cast<std::uint8_t>(n);
    // The page around 0x007E runs from 0x0040 to 0x007F: two bytes fit before its end and the
    // third lands at 0x0040. Address 0x8200 without its top bit is 0x0200.
    const Case cases[] = {
        {"within a page", 0x0040, {0xA0, 0xA1}, 0x0040, {0xA0, 0xA1}},
        {"past the page's end wraps to its start", 0x007E, {0xB0, 0xB1, 0xB2, 0xB3}, 0x007E, {0xB0, 0xB1}},
        {"... where the rest goes", 0x007E, {0xC0, 0xC1, 0xC2, 0xC3}, 0x0040, {0xC2, 0xC3}},
        {"more than a page overwrites its start", 0x0080, countingPastAPage, 0x0080, {64, 1}},
        {"the top address bit is not used", 0x8200, {0xD0}, 0x0200, {0xD0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new, erased chip for each case, so bytes written by an earlier one cannot make a later
        // one pass.
        I2cEeprom eeprom("eeprom", clock, bus, kChip);
        ASSERT_TRUE(write(c.address, c.data));
        clock.advanceBy(I2cEeprom::kWriteCycle);
        EXPECT_EQ(read(c.checkAt, c.expected.size()), c.expected);
    }
}

TEST_F(I2cEepromTest, TheAddressPointerCarriesOnFromTheLastByte) {
    I2cEeprom eeprom("eeprom", clock, bus, kChip);
    ASSERT_TRUE(write(0x0010, {7, 8}));
    clock.advanceBy(I2cEeprom::kWriteCycle);
    // Two bytes written from 0x0010 leave the pointer just past them.
    EXPECT_EQ(eeprom.pointer(), 0x0012);
    ASSERT_TRUE(write(0x0010, {}));  // the address alone: no write cycle, the pointer set
    EXPECT_FALSE(eeprom.writing());
    ASSERT_TRUE(bus.start(kChip, true));  // a read from the current address
    EXPECT_EQ(bus.read(true), 7);
    EXPECT_EQ(bus.read(false), 8);
    bus.stop();
    // A sequential read wraps at the end of the memory.
    const std::vector<std::uint8_t> across = read(I2cEeprom::kCapacity - 1, 2);
    EXPECT_EQ(across, (std::vector<std::uint8_t>{0xFF, 0xFF}));
    // The read began at 0x7FFF, went on at 0x0000 and left the pointer one further.
    EXPECT_EQ(eeprom.pointer(), 1u);
}

TEST_F(I2cEepromTest, ARepeatedStartBeforeTheStopDropsTheWrite) {
    I2cEeprom eeprom("eeprom", clock, bus, kChip);
    ASSERT_TRUE(bus.start(kChip, false) && bus.write(0) && bus.write(0x20) && bus.write(0x55));
    // The data byte has been acknowledged but no STOP has come, so it is still only held by the
    // chip; this START discards it.
    ASSERT_TRUE(bus.start(kChip, true));
    bus.read(false);
    bus.stop();
    // Waits a full write cycle, so that a write wrongly begun would have reached the cells by now.
    clock.advanceBy(I2cEeprom::kWriteCycle);
    EXPECT_EQ(eeprom.byte(0x20), 0xFF);
    EXPECT_EQ(eeprom.writeCycles(), 0u);
}

TEST_F(I2cEepromTest, WithWriteProtectHighWritesAreAcknowledgedAndDropped) {
    Net wpNet{clock, "WP"};
    Terminal wp({'B', 5}, wpNet, wpNet.attach("eeprom wp"), [] { return true; });
    const Net::Party strap = wpNet.attach("strap");
    // The chip is given the pin's address, so the pin has to be declared before it and outlive it.
    I2cEeprom eeprom("eeprom", clock, bus, kChip, {}, &wp);
    wpNet.set(strap, Drive::High);
    EXPECT_TRUE(write(0x0000, {0x12}));
    EXPECT_FALSE(eeprom.writing());
    clock.advanceBy(I2cEeprom::kWriteCycle);
    EXPECT_EQ(eeprom.byte(0), 0xFF);
    // The same chip accepts the write once the pin is low, so the level counts at the time of the
    // write and is not fixed at construction.
    wpNet.set(strap, Drive::Low);
    EXPECT_TRUE(write(0x0000, {0x12}));
    clock.advanceBy(I2cEeprom::kWriteCycle);
    EXPECT_EQ(eeprom.byte(0), 0x12);
}

// The inner block ends the first chip's life before the file is examined and a second chip loads
// it. One write has finished by then and another is still in its cycle, so only the first may be
// found.
TEST_F(I2cEepromTest, ItsContentsOutliveTheChipInTheirFile) {
    const TempDirectory dir;
    const std::string path = dir.file("eeprom.bin");
    {
        I2cEeprom eeprom("eeprom", clock, bus, kChip, path);
        EXPECT_EQ(readAll(path), std::vector<std::uint8_t>(I2cEeprom::kCapacity, 0xFF)) << "made blank at once";
        ASSERT_TRUE(write(0x1234, {0x42, 0x43}));
        EXPECT_EQ(readAll(path)[0x1234], 0xFF) << "not before the write cycle ends";
        clock.advanceBy(I2cEeprom::kWriteCycle);
        EXPECT_EQ(readAll(path)[0x1234], 0x42);
        ASSERT_TRUE(write(0x1236, {0x44}));  // unfinished when the chip goes
    }
    const std::vector<std::uint8_t> kept = readAll(path);
    EXPECT_EQ(kept.size(), I2cEeprom::kCapacity);
    EXPECT_EQ(kept[0x1236], 0xFF) << "the unfinished write is not in the file";
    I2cEeprom again("eeprom", clock, bus, kChip, path);
    EXPECT_EQ(read(0x1234, 2), (std::vector<std::uint8_t>{0x42, 0x43}));
    std::size_t leftovers = 0;
    // The directory was made for this test alone, so any other entry in it would come from saving
    // the contents.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        leftovers += entry.path().filename() != "eeprom.bin";
    EXPECT_EQ(leftovers, 0u) << "no temporary file left behind";
}

// The size must match exactly: one byte over is refused just as a short file is. The refusal comes
// from the constructor, so no chip exists afterwards.
TEST_F(I2cEepromTest, AFileThatIsNotItsContentsIsRefused) {
    const TempDirectory dir;
    struct Case {
        const char* name;
        std::string path;
        std::string contents;
        const char* message;
    };
    const Case cases[] = {
        {"too short", dir.file("short.bin"), std::string(100, '\0'), "100 bytes, but the 24LC256 EEPROM holds 32768"},
        {"too long", dir.file("long.bin"), std::string(I2cEeprom::kCapacity + 1, '\0'), "32769 bytes"},
        {"a directory", dir.file("folder"), {}, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name decides what is created at the path, so renaming that row would make an
        // empty file instead of a directory.
        if (c.name == std::string("a directory"))
            std::filesystem::create_directory(c.path);
        else
            std::ofstream(c.path, std::ios::binary) << c.contents;
        try {
            I2cEeprom eeprom("eeprom", clock, bus, kChip, c.path);
            ADD_FAILURE() << "accepted";
        } catch (const ContentsFileError& e) {
            // The expected text may stand anywhere in the message.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace sim
