// The MLX90640 model as an I2C target: its word protocol, the measurement schedule and subpage
// patterns, the status register, the general-call reset and the injected faults.
#include <gtest/gtest.h>

#include <vector>

#include "board/regs/i2c.h"
#include "sim/devices/mlx90640/memory_map.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {
namespace {

using namespace mlx90640;

// Plays the I2C master against the sensor model directly on a bus, with no controller in between.
// The fixture's read and write send the word protocol byte by byte, while pixel looks into the
// sensor's memory without touching the bus. Simulated time moves only when a test advances the
// clock, which lets it stop one picosecond before a measurement is due and then exactly on it.
// Settings go through the registers, scenes and faults through direct calls, and the results show
// in the words, the status and the count of measurements.
constexpr std::uint8_t kAddress = 0x33;
// The first measurement is complete one whole refresh period after booting, not at the end of the
// boot itself.
constexpr Time kFirstMeasurement = Mlx90640::kBootTime + milliseconds(500);  // at the power-on 2 Hz

class Mlx90640Test : public ::testing::Test {
protected:
    // Without this pull-up nothing would bring SCL high again once the sensor lets go of it.
    Mlx90640Test() { scl.set(scl.attach("pull-up"), Drive::PullUp); }

    // Sends the word address in a write, then turns round with a repeated START and no STOP, and
    // reads on from that address.
    std::vector<std::uint16_t> read(std::uint16_t address, unsigned words) {
        std::vector<std::uint16_t> data;
        EXPECT_TRUE(bus.start(kAddress, false));
        EXPECT_TRUE(bus.write(static_cast<std::uint8_t>(address >> 8)));
        EXPECT_TRUE(bus.write(static_cast<std::uint8_t>(address)));
        EXPECT_TRUE(bus.start(kAddress, true));
        for (unsigned n = 0; n < words; ++n) {
            const std::uint8_t high = bus.read(true);
            // The master acknowledges each byte but the very last, which tells the sensor that no
            // more are wanted.
            const std::uint8_t low = bus.read(n + 1 < words);
            data.push_back(static_cast<std::uint16_t>(high << 8 | low));
        }
        bus.stop();
        return data;
    }
    std::uint16_t read(std::uint16_t address) { return read(address, 1)[0]; }
    // Expects all four bytes to be acknowledged, so tests of refused bytes talk to the bus
    // themselves.
    void write(std::uint16_t address, std::uint16_t value) {
        bus.start(kAddress, false);
        for (const unsigned byte : {address >> 8, address & 0xFF, value >> 8, value & 0xFF})
            EXPECT_TRUE(bus.write(static_cast<std::uint8_t>(byte)));
        bus.stop();
    }
    // Pixels lie row by row from the start of the RAM: (1, 1) is the word at offset 32 + 1 = 33.
    std::uint16_t pixel(unsigned row, unsigned column) { return sensor.word(kRamStart + row * kColumns + column); }

    Clock clock;
    Net scl{clock, "SCL"};
    Net sda{clock, "SDA"};
    Terminal sclTerminal{{'D', 0}, scl, scl.attach("sensor scl"), [] { return true; }};
    Terminal sdaTerminal{{'D', 1}, sda, sda.attach("sensor sda"), [] { return true; }};
    I2cBus bus;
    // Declared last because it is built from the clock, the bus and the terminals above, and so it
    // is also destroyed before them.
    Mlx90640 sensor{"sensor", clock, bus, kAddress, sclTerminal, sdaTerminal};
};

TEST_F(Mlx90640Test, WordsTravelHighByteFirstWithTheAddressCountingUp) {
    EXPECT_EQ(read(0x240C, 4), (std::vector<std::uint16_t>{0x1901, 0x0000, 0x0000, 0xBE33}));
    // The control register starts as a copy of the EEPROM word 0x240C. The writes below show that
    // the two are separate from then on.
    EXPECT_EQ(read(0x800D), 0x1901);
    write(0x800D, 0x1181);
    EXPECT_EQ(read(0x800D), 0x1181);
    EXPECT_EQ(read(0x240C), 0x1901) << "the EEPROM keeps its word";
    // The bytes are acknowledged although the word is not stored, so an acknowledge does not prove
    // a write took effect.
    write(0x2410, 0);
    EXPECT_NE(read(0x2410), 0) << "nor takes writes";
}

TEST_F(Mlx90640Test, SubpagesAlternateEveryRefreshPeriodInTheChessPattern) {
    clock.advanceTo(kFirstMeasurement - picoseconds(1));
    EXPECT_EQ(read(kStatus), 0x0000);
    EXPECT_EQ(pixel(0, 0), 0);
    clock.advanceTo(kFirstMeasurement);
    EXPECT_EQ(read(kStatus), 0x0008) << "subpage 0, new data";
    EXPECT_NE(pixel(0, 0), 0);
    // In the chess pattern a pixel belongs to subpage 0 when row plus column is even: (0, 0) and
    // (1, 1) do, (0, 1) does not.
    EXPECT_NE(pixel(1, 1), 0);
    EXPECT_EQ(pixel(0, 1), 0) << "subpage 1's pixels not measured yet";
    EXPECT_NE(sensor.word(kTaVbe), 0);
    EXPECT_EQ(sensor.word(kTaPtat), 0) << "subpage 1's auxiliary row not yet either";

    // Needed before the next period: with the new-data bit still set and overwriting not allowed,
    // subpage 1 would not be stored.
    write(kStatus, 0x0000);
    EXPECT_EQ(read(kStatus), 0x0000) << "the host clears the new-data bit";
    clock.advanceTo(kFirstMeasurement + milliseconds(500));
    // 0x0008 for new data plus 1 for the subpage just measured.
    EXPECT_EQ(read(kStatus), 0x0009);
    EXPECT_NE(pixel(0, 1), 0);
    EXPECT_NE(sensor.word(kTaPtat), 0);
    EXPECT_NE(sensor.word(kVddPix), 0);
    EXPECT_EQ(sensor.measurements(), 2u);
}

TEST_F(Mlx90640Test, InterleavedPatternMeasuresRowsBySubpage) {
    // Differs from the power-on 0x1901 only in bit 12, the pattern. It is written before the first
    // measurement so that no chess data is in the RAM.
    write(kControl1, 0x0901);  // interleaved, 2 Hz
    clock.advanceTo(kFirstMeasurement);
    EXPECT_NE(pixel(0, 0), 0);
    EXPECT_NE(pixel(0, 1), 0);
    EXPECT_EQ(pixel(1, 0), 0);
    EXPECT_EQ(pixel(1, 1), 0);
}

TEST_F(Mlx90640Test, RefreshRateOfTheControlRegister) {
    struct Case {
        std::uint16_t code;
        Time period;
    };
    const Case cases[] = {{0, milliseconds(2000)}, {1, milliseconds(1000)}, {2, milliseconds(500)},
                          {3, milliseconds(250)},  {4, milliseconds(125)},  {7, microseconds(15625)}};
    clock.advanceTo(kFirstMeasurement);
    for (const Case& c : cases) {
        SCOPED_TRACE("rate code " + std::to_string(c.code));
        // The rate code sits from bit 7 up: code 2 gives 0x1901 again, code 7 gives 0x1B81. Each
        // step halves the period, from 2 s down to 2 s / 128 = 15.625 ms.
        write(kControl1, static_cast<std::uint16_t>(0x1801 | c.code << 7));
        write(kStatus, 0x0020);  // start a measurement: the next comes one period from now
        EXPECT_EQ(sensor.refreshPeriod(), c.period);
        const std::uint64_t before = sensor.measurements();
        clock.advanceBy(c.period - picoseconds(1));
        EXPECT_EQ(sensor.measurements(), before);
        clock.advanceBy(picoseconds(1));
        EXPECT_EQ(sensor.measurements(), before + 1);
        clock.advanceBy(c.period);
        // The second measurement counts even though the first one's new-data bit was never
        // cleared.
        EXPECT_EQ(sensor.measurements(), before + 2);
    }
}

TEST_F(Mlx90640Test, UnreadDataIsOverwrittenOnlyWhenAllowed) {
    clock.advanceTo(kFirstMeasurement);
    // A radius of 0 heats this one pixel only.
    sensor.setScene({25, {0, 1, 80, 0}});  // pixel (0, 1) of subpage 1 looks at something hot
    clock.advanceBy(milliseconds(500));
    EXPECT_EQ(read(kStatus), 0x0008) << "subpage 1 not written over the unread subpage 0";
    EXPECT_EQ(pixel(0, 1), 0);
    write(kStatus, 0x0018);              // keep the new-data bit, allow overwriting
    clock.advanceBy(milliseconds(500));  // subpage 0 again
    // Two periods are needed: the measurement that was not stored still took its turn, so subpage
    // 0 comes first and subpage 1 after it.
    clock.advanceBy(milliseconds(500));
    // 0x0010 for overwriting, 0x0008 for new data and 1 for the subpage.
    EXPECT_EQ(read(kStatus), 0x0019);
    // (0, 3) belongs to the same subpage but sees only the ambient.
    EXPECT_GT(pixel(0, 1), pixel(0, 3));
}

TEST_F(Mlx90640Test, HotterSceneGivesLargerWords) {
    Scene scene;
    scene.hotspot = {12, 16, 25, 3};
    sensor.setScene(scene);
    clock.advanceTo(kFirstMeasurement);
    const std::uint16_t atAmbient = pixel(12, 16), outside = pixel(0, 0);
    scene.hotspot.celsius = 45;
    sensor.setScene(scene);
    // Also clears the new-data bit. Both subpages are measured in the 1000 ms that follow, and
    // pixel (12, 16) belongs to the second of them, subpage 0.
    write(kStatus, kStatusOverwrite);
    clock.advanceBy(milliseconds(1000));
    EXPECT_GT(pixel(12, 16), atAmbient + 100);
    // Exact equality holds because the model gives an unchanged temperature the same word each
    // time.
    EXPECT_EQ(pixel(0, 0), outside);
    scene.hotspot.celsius = 5;
    sensor.setScene(scene);
    clock.advanceBy(milliseconds(1000));
    EXPECT_LT(pixel(12, 16), atAmbient - 100);
}

TEST_F(Mlx90640Test, GeneralCallResetRestoresThePowerOnState) {
    clock.advanceTo(kFirstMeasurement);
    // Another refresh rate than at power-on, so that the reset has something to restore.
    write(kControl1, 0x1981);
    EXPECT_TRUE(bus.start(0x00, false));
    EXPECT_TRUE(bus.write(0x06));
    EXPECT_TRUE(bus.start(kAddress, false)) << "a repeated START after the reset";
    bus.stop();
    EXPECT_EQ(sensor.control(), 0x1901);
    EXPECT_EQ(sensor.status(), 0x0000);
    const std::uint64_t measured = sensor.measurements();
    // The reset starts the schedule afresh: a whole boot time and a whole period pass before the
    // next measurement.
    clock.advanceBy(Mlx90640::kBootTime + milliseconds(500) - picoseconds(1));
    EXPECT_EQ(sensor.measurements(), measured);
    clock.advanceBy(picoseconds(1));
    EXPECT_EQ(sensor.measurements(), measured + 1);
    EXPECT_EQ(sensor.status(), 0x0008) << "subpage 0 first again";

    EXPECT_TRUE(bus.start(0x00, false));
    EXPECT_FALSE(bus.write(0x04)) << "other general-call commands are not for it";
    bus.stop();
}

// What the bus previews of each answer just before the call is the answer the call gives: the
// sensor's pins show what the master then takes.
TEST_F(Mlx90640Test, PreviewsGiveTheAnswersThatFollow) {
    // These three take the preview first, because the real call moves the transfer on. Inside this
    // test they hide the fixture's helpers of the same names.
    const auto start = [&](std::uint8_t address, bool read) {
        const bool previewed = bus.previewStart(address, read).acknowledged;
        EXPECT_EQ(bus.start(address, read), previewed) << "START " << int(address);
    };
    const auto write = [&](std::uint8_t byte) {
        const bool previewed = bus.previewWrite(byte).acknowledged;
        EXPECT_EQ(bus.write(byte), previewed) << "write " << int(byte);
    };
    const auto read = [&](bool acknowledge) {
        const std::uint8_t previewed = bus.previewRead().byte;
        EXPECT_EQ(bus.read(acknowledge), previewed);
    };
    clock.advanceTo(kFirstMeasurement);
    const struct {
        const char* name;
        Mlx90640::Faults faults;
    } cases[] = {{"working", {}}, {"the third byte refused", {.nackByte = 3}}, {"absent", {.absent = true}}};
    // The same traffic runs for each fault and goes on after a refused byte, so previews of
    // refusals are compared as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sensor.setFaults(c.faults);
        start(kAddress, false);  // the status and the control register
        write(0x80);
        write(0x00);
        write(0x00);
        write(0x30);
        start(kAddress, false);
        write(0x80);
        write(0x00);
        start(kAddress, true);
        // Three words, with the sixth byte not acknowledged.
        for (int n = 0; n < 6; ++n) read(n < 5);
        read(true);  // past the last acknowledged byte
        bus.stop();
        start(0x00, false);  // general calls
        write(0x04);
        start(0x00, false);
        write(I2C_GENERAL_CALL_RESET);
        bus.stop();
    }
}

TEST_F(Mlx90640Test, InjectedFaults) {
    sensor.setFaults({.absent = true});
    EXPECT_FALSE(bus.start(kAddress, false));
    // An absent sensor is silent to the general call too, not just to its own address.
    EXPECT_FALSE(bus.start(0x00, false));
    bus.stop();

    // The count starts after the address byte of the START: two bytes of word address, then two of
    // data.
    sensor.setFaults({.nackByte = 4});  // the low byte of a written word
    bus.start(kAddress, false);
    EXPECT_TRUE(bus.write(0x80));
    EXPECT_TRUE(bus.write(0x0D));
    EXPECT_TRUE(bus.write(0x12));
    EXPECT_FALSE(bus.write(0x34));
    bus.stop();
    EXPECT_EQ(sensor.control(), 0x1901) << "the refused word is not written";

    sensor.setFaults({.holdClock = true});
    EXPECT_EQ(scl.level(), Level::Low);
    // setFaults replaces the whole set, so an empty one lifts the hold at once, without the clock
    // advancing.
    sensor.setFaults({});
    EXPECT_EQ(scl.level(), Level::High);
    EXPECT_EQ(read(0x240F), 0xBE33);
}

}  // namespace
}  // namespace sim
