// The sensor bus operations against the board's own I2C3 master model and MLX90640: words read
// and written as the sensor holds them, the time a transfer takes on the wire, and the return
// codes of the chip's acknowledge errors.
#include <gtest/gtest.h>

#include <vector>

#include "board/regs/i2c.h"
#include "platform/mlx90640/i2c_driver.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/host/host_board.h"
#include "tests/firmware/returning_call.h"

namespace {

using sim::RegisterAccess;

class SensorBusModelTest : public ::testing::Test {
protected:
    static constexpr std::uint8_t kSensor = 0x33;
    static constexpr std::uint64_t kStuckAfter = 100'000;

    void SetUp() override {
        MLX90640_I2CInit();
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) {
            if (a.write && a.address == I2C3_BASE + I2CMCS) commands.push_back(a.value);
        });
    }

    template <typename Routine>
    auto call(Routine routine) {
        return test::returningCall(host, routine, kStuckAfter);
    }

    sim::HostBoard host;
    sim::Mlx90640& sensor = host.board.device<sim::Mlx90640>("sensor");
    sim::Subscription watch;
    std::vector<std::uint32_t> commands;
};

TEST_F(SensorBusModelTest, ReadsGiveTheSensorsWordsAfterTheirTimeOnTheWire) {
    const sim::Cycles byteCycles = 9 * host.board.i2c3.sclPeriod();
    for (const std::uint16_t n : {1, 3, 32}) {
        SCOPED_TRACE(testing::Message() << n << " words");
        std::vector<std::uint16_t> words(n);
        const sim::Cycles start = host.board.clock.cycles();
        EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x240F, n, words.data()); }), 0);
        // 2n + 2 bytes, and the address byte with the first of each direction.
        EXPECT_GE(host.board.clock.cycles() - start, (2 * n + 4) * byteCycles);
        for (std::uint16_t i = 0; i < n; ++i) EXPECT_EQ(words[i], sensor.word(0x240F + i)) << "word " << i;
    }
    EXPECT_EQ(sensor.word(0x240F), 0xBE33);  // the sensor's address word
}

TEST_F(SensorBusModelTest, AWrittenWordReachesTheSensorsRegister) {
    EXPECT_EQ(call([] { return MLX90640_I2CWrite(kSensor, 0x800D, 0x1981); }), 0);
    EXPECT_EQ(sensor.control(), 0x1981);
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{0x03, 0x01, 0x01, 0x05}));
    EXPECT_FALSE(host.board.i2c3.holdsBus());
}

TEST_F(SensorBusModelTest, AcknowledgeErrorsComeBackAsTheMastersErrorBits) {
    struct Case {
        const char* name;
        sim::Mlx90640::Faults faults;
        bool write;
        int rc;
        std::vector<std::uint32_t> commands;
    };
    const Case cases[] = {
        {"read, sensor absent", {.absent = true}, false, 0x06, {0x03}},
        {"write, sensor absent", {.absent = true}, true, 0x06, {0x03}},
        {"read, word address refused", {.nackByte = 1}, false, 0x0A, {0x03}},
        {"write, data high byte refused", {.nackByte = 3}, true, 0x0A, {0x03, 0x01, 0x01}},
        {"write, last byte refused", {.nackByte = 4}, true, 0x0A, {0x03, 0x01, 0x01, 0x05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensor.setFaults(c.faults);
        commands.clear();
        std::uint16_t word = 0;
        const int rc = call([&] {
            return c.write ? MLX90640_I2CWrite(kSensor, 0x8000, 0x0000) : MLX90640_I2CRead(kSensor, 0x8000, 1, &word);
        });
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(commands, c.commands);
        // Only the write's last byte went with a STOP; the other failures keep the bus.
        EXPECT_EQ(host.board.i2c3.holdsBus(), c.commands.back() != 0x05);
    }
}

TEST_F(SensorBusModelTest, GeneralResetIsAcknowledgedAndKeepsTheBus) {
    EXPECT_EQ(call([] { return MLX90640_I2CGeneralReset(); }), 0);
    EXPECT_EQ(commands, std::vector<std::uint32_t>{0x03});
    EXPECT_TRUE(host.board.i2c3.holdsBus());
    std::uint16_t control = 0;
    EXPECT_EQ(call([&] { return MLX90640_I2CRead(kSensor, 0x800D, 1, &control); }), 0);
    EXPECT_EQ(control, 0x1901);
}

}  // namespace
