// A device finds what it talks to through its wires: the I2C bus on the nets its pins are on,
// whichever pins those are, and the chip block its wire's pin function leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "sim/board/board.h"
#include "sim/devices/mlx90640/mlx90640.h"

namespace sim {
namespace {

constexpr std::uint8_t kSensorAddress = 0x33;
constexpr std::uint32_t kI2c1Function = 3;  // GPIOPCTL code of I2C1SCL on PA6 and I2C1SDA on PA7

// The board's wiring with its sensor moved to the pins of I2C1.
Wiring sensorOnI2c1() {
    Wiring wiring = boardWiring();
    const auto sensor =
        std::find_if(wiring.parts.begin(), wiring.parts.end(), [](const Part& p) { return p.name == "sensor"; });
    sensor->wires = {{"scl", {'A', 6}, kI2c1Function, true}, {"sda", {'A', 7}, kI2c1Function, true}};
    return wiring;
}

TEST(PartSite, TheSensorIsOnTheBusOfTheNetsItsWiresAreOn) {
    Board board(sensorOnI2c1());
    I2cBus& i2c1 = board.i2cBus(board.net({'A', 6}), board.net({'A', 7}));
    EXPECT_TRUE(i2c1.start(kSensorAddress, false)) << "the sensor answers on PA6 and PA7";
    i2c1.stop();
    I2cBus& i2c3 = board.i2cBus(board.net({'D', 0}), board.net({'D', 1}));
    EXPECT_FALSE(i2c3.start(kSensorAddress, false)) << "and no longer on I2C3's pins";
    i2c3.stop();
}

TEST(PartSite, TheBoardsSensorSharesI2c3sBus) {
    Board board;
    I2cBus& i2c3 = board.i2cBus(board.net({'D', 0}), board.net({'D', 1}));
    EXPECT_TRUE(i2c3.start(kSensorAddress, false));
    i2c3.stop();
    EXPECT_EQ(&board.i2cBus(board.net({'B', 6}), board.net({'B', 7})), &i2c3) << "R9 and R10 join PB6/PB7 to it";
}

TEST(PartSite, ADeviceWhoseWireLeadsToNoBlockOfItsKindIsRefused) {
    Wiring wiring = boardWiring();
    for (Part& part : wiring.parts)
        if (part.name == "console") part.wires[0].pin = {'B', 4};  // no UART's receiver on PB4
    EXPECT_THROW(Board{wiring}, std::out_of_range);
}

}  // namespace
}  // namespace sim
