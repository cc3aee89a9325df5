// I2C3 on the board: the master behind its clock gate reaches the sensor at 0x33 only while PD0
// and PD1 are muxed to it with SDA open drain; reads and writes by register steps as a polled
// driver makes them, with their time on the bus, and the sensor's faults as the master sees them.
#include <gtest/gtest.h>

#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "tests/peripherals/i2c/i2c_line_decoder.h"

namespace sim {
namespace {

// Runs the I2C3 master through its registers, as polled firmware would, against the sensor model
// on the same board. Set-up opens the clock gates, waits for them to settle, routes PD0 and PD1
// and enables the master; the transfer helpers then build word reads and writes from single
// commands. Each helper returns the master's error bits, with 0 for success. Simulated time
// advances inside the polling loops, which is how a transfer gets to finish.
constexpr std::uint32_t kPortD = GPIO_PORTD_BASE;
constexpr std::uint32_t kSensor = 0x33;

class I2c3SensorTest : public ::testing::Test {
protected:
    // On a strict bus an access to an unclocked or unmapped register throws, so a missing set-up
    // step fails at once and does not pass as a read of 0.
    I2c3SensorTest() { board.bus.setStrict(true); }

    void write(std::uint32_t address, std::uint32_t value) { board.bus.write(address, value); }
    std::uint32_t read(std::uint32_t address) { return board.bus.read(address); }
    // Reading first keeps the bits that are already set in the register.
    void set(std::uint32_t address, std::uint32_t bits) { write(address, read(address) | bits); }

    // Clocks, pins and master as the sensor-bus driver sets them up; `openDrain` for PD1.
    void setUp(bool openDrain = true) {
        set(SYSCTL_BASE + RCGCI2C, RCGCI2C_R3);
        set(SYSCTL_BASE + RCGCGPIO, 1u << 3);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
        set(kPortD + GPIOAFSEL, 0x03);
        set(kPortD + GPIOPCTL, GPIOPCTL_PMC(0, GPIOPCTL_PD0_I2C3SCL) | GPIOPCTL_PMC(1, GPIOPCTL_PD1_I2C3SDA));
        set(kPortD + GPIODEN, 0x03);
        if (openDrain) set(kPortD + GPIOODR, 0x02);
        write(I2C3_BASE + I2CMCR, I2CMCR_MFE);
        write(I2C3_BASE + I2CMTPR, 1);
    }
    // One command: BUSY polled every 10 cycles, as a firmware loop would; the error bits.
    std::uint32_t command(std::uint32_t mcs) {
        write(I2C3_BASE + I2CMCS, mcs);
        while (read(I2C3_BASE + I2CMCS) & I2CMCS_BUSY) board.clock.advanceByCycles(10);
        return read(I2C3_BASE + I2CMCS) & (I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_DATACK);
    }
    // The word read as the driver does it; the first error ends it.
    std::uint32_t readWords(std::uint16_t address, unsigned n, std::vector<std::uint16_t>& words) {
        write(I2C3_BASE + I2CMSA, kSensor << 1);
        write(I2C3_BASE + I2CMDR, address >> 8);
        if (const std::uint32_t e = command(0x03)) return e;
        write(I2C3_BASE + I2CMDR, address & 0xFF);
        if (const std::uint32_t e = command(0x01)) return e;
        write(I2C3_BASE + I2CMSA, kSensor << 1 | 1);
        for (unsigned i = 0; i < n; ++i) {
            if (const std::uint32_t e = command(i == 0 ? 0x0B : 0x09)) return e;
            const std::uint32_t high = read(I2C3_BASE + I2CMDR);
            if (const std::uint32_t e = command(i + 1 == n ? 0x05 : 0x09)) return e;
            words.push_back(static_cast<std::uint16_t>(high << 8 | read(I2C3_BASE + I2CMDR)));
        }
        while (read(I2C3_BASE + I2CMCS) & I2CMCS_BUSBSY) board.clock.advanceByCycles(10);
        return 0;
    }
    std::uint32_t writeWord(std::uint16_t address, std::uint16_t value) {
        write(I2C3_BASE + I2CMSA, kSensor << 1);
        const std::uint32_t bytes[] = {std::uint32_t{address} >> 8, address & 0xFFu, std::uint32_t{value} >> 8,
                                       value & 0xFFu};
        const std::uint32_t commands[] = {0x03, 0x01, 0x01, 0x05};
        for (unsigned i = 0; i < 4; ++i) {
            write(I2C3_BASE + I2CMDR, bytes[i]);
            if (const std::uint32_t e = command(commands[i]); e && i < 3) return e;
        }
        while (read(I2C3_BASE + I2CMCS) & I2CMCS_BUSBSY) board.clock.advanceByCycles(10);
        return read(I2C3_BASE + I2CMCS) & (I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_DATACK);
    }
    Mlx90640& sensor() { return board.device<Mlx90640>("sensor"); }

    Board board;
};

TEST_F(I2c3SensorTest, MasterIsBehindItsClockGate) {
    EXPECT_THROW(read(I2C3_BASE + I2CMCS), BusError);
    set(SYSCTL_BASE + RCGCI2C, RCGCI2C_R3);
    board.clock.advanceByCycles(SysCtl::kSettleCycles);
    EXPECT_EQ(read(I2C3_BASE + I2CMCS), I2CMCS_IDLE);
    EXPECT_EQ(board.bus.find(I2C3_BASE)->name, "I2C3");
    EXPECT_TRUE(board.bus.unmodelled.entries().empty());
}

TEST_F(I2c3SensorTest, ReadsTheSensorOverThePins) {
    setUp();
    std::vector<std::uint16_t> words;
    const Cycles start = board.clock.cycles();
    EXPECT_EQ(readWords(0x240C, 4, words), 0u);
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1901, 0x0000, 0x0000, 0xBE33}));
    // 2n + 4 bytes on the wire: the two START bytes, two address bytes, 2n data bytes, at 9 x 40
    // cycles each; the polling adds at most 10 cycles a command.
    const Cycles bus = (2 * 4 + 4) * 9 * 40, commands = 2 * 4 + 2;
    EXPECT_GE(board.clock.cycles() - start, bus);
    EXPECT_LE(board.clock.cycles() - start, bus + commands * 10);
    EXPECT_EQ(writeWord(0x800D, 0x1981), 0u);
    EXPECT_EQ(sensor().control(), 0x1981);
}

// What a logic analyser on PD0 and PD1 (or on PB6 and PB7, joined to them by the links) reads of
// the driver's transfers: the sensor answers on SDA itself. A clock the sensor holds low shows too.
TEST_F(I2c3SensorTest, TransfersShowOnThePins) {
    setUp();
    test::I2cLineDecoder pins(board.net({'D', 0}), board.net({'D', 1}));
    EXPECT_EQ(&board.net({'B', 6}), &board.net({'D', 0})) << "the links fitted";
    std::vector<std::uint16_t> words;
    EXPECT_EQ(readWords(0x240F, 1, words), 0u);
    EXPECT_EQ(pins.events, (std::vector<std::string>{"S", "66 A", "24 A", "0F A", "Sr", "67 A", "BE A", "33 N", "P"}));
    EXPECT_EQ(board.net({'D', 1}).drivers(), "") << "everyone lets go of SDA after the STOP";

    sensor().setFaults({.holdClock = true});
    EXPECT_FALSE(board.net({'D', 0}).high());
    EXPECT_EQ(board.net({'D', 0}).drivers(), "sensor scl low");
    write(I2C3_BASE + I2CMSA, kSensor << 1);
    write(I2C3_BASE + I2CMCS, 0x07);
    board.clock.advanceBy(milliseconds(1));
    EXPECT_FALSE(board.net({'D', 0}).high()) << "no clock pulse while the sensor holds SCL";
    sensor().setFaults({});
    board.clock.advanceBy(milliseconds(1));
    EXPECT_EQ(pins.events.back(), "P") << "the transfer goes out once it lets go";
}

TEST_F(I2c3SensorTest, TheBusIsReachedOnlyWithTheFullPinSetUp) {
    struct Case {
        const char* name;
        std::uint32_t afsel, den, odr;
    };
    const Case cases[] = {
        {"SDA not open drain", 0x03, 0x03, 0x00},
        {"PD0 not given to I2C3", 0x02, 0x03, 0x02},
        {"PD1 not digitally enabled", 0x03, 0x01, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board fresh;
        fresh.bus.write(SYSCTL_BASE + RCGCI2C, RCGCI2C_R3);
        fresh.bus.write(SYSCTL_BASE + RCGCGPIO, 1u << 3);
        fresh.clock.advanceByCycles(SysCtl::kSettleCycles);
        fresh.bus.write(kPortD + GPIOPCTL,
                        GPIOPCTL_PMC(0, GPIOPCTL_PD0_I2C3SCL) | GPIOPCTL_PMC(1, GPIOPCTL_PD1_I2C3SDA));
        fresh.bus.write(kPortD + GPIOAFSEL, c.afsel);
        fresh.bus.write(kPortD + GPIODEN, c.den);
        fresh.bus.write(kPortD + GPIOODR, c.odr);
        fresh.bus.write(I2C3_BASE + I2CMCR, I2CMCR_MFE);
        EXPECT_FALSE(fresh.i2c3.routed());
        fresh.bus.write(I2C3_BASE + I2CMSA, kSensor << 1);
        fresh.bus.write(I2C3_BASE + I2CMCS, 0x03);
        fresh.clock.advanceByCycles(2000);
        EXPECT_EQ(fresh.bus.read(I2C3_BASE + I2CMCS) & (I2CMCS_BUSY | I2CMCS_ADRACK), I2CMCS_ADRACK);
    }
}

TEST_F(I2c3SensorTest, FaultsAsTheDriverSeesThem) {
    setUp();
    std::vector<std::uint16_t> words;
    sensor().setFaults({.absent = true});
    EXPECT_EQ(readWords(0x2400, 1, words), I2CMCS_ERROR | I2CMCS_ADRACK);
    EXPECT_EQ(read(I2C3_BASE + I2CMCS) & I2CMCS_BUSBSY, I2CMCS_BUSBSY) << "no STOP after the error";
    // The failed read left the bus held, so the next START is a repeated one. Byte 4 of a word
    // write is the low data byte, after two address bytes and the high data byte.
    sensor().setFaults({.nackByte = 4});
    EXPECT_EQ(writeWord(0x8000, 0x1234), I2CMCS_ERROR | I2CMCS_DATACK) << "the last byte of a write";
    EXPECT_EQ(read(I2C3_BASE + I2CMCS) & I2CMCS_BUSBSY, 0u);

    sensor().setFaults({.holdClock = true});
    write(I2C3_BASE + I2CMSA, kSensor << 1);
    // Written directly and not through command(), whose polling loop would never end while the
    // clock is held.
    write(I2C3_BASE + I2CMCS, 0x03);
    board.clock.advanceBy(milliseconds(100));
    EXPECT_EQ(read(I2C3_BASE + I2CMCS) & I2CMCS_BUSY, I2CMCS_BUSY) << "BUSY never clears";
    EXPECT_EQ(read(I2C3_BASE + I2CMBMON) & I2CMBMON_SCL, 0u);
}

TEST_F(I2c3SensorTest, InterruptLineReachesTheNvic) {
    setUp();
    write(I2C3_BASE + I2CMIMR, I2CMINT_IM);
    write(I2C3_BASE + I2CMSA, kSensor << 1);
    // START, RUN and STOP together make a complete one-byte transfer, and its end raises the
    // interrupt.
    command(0x07);
    EXPECT_TRUE(board.scs.interruptLine(I2C3_IRQ));
    // The line stays up until the interrupt is cleared here.
    write(I2C3_BASE + I2CMICR, I2CMINT_IM);
    EXPECT_FALSE(board.scs.interruptLine(I2C3_IRQ));
}

}  // namespace
}  // namespace sim
