// The GPIO pin-type, pad and pin-access calls on the host board.
#include <gtest/gtest.h>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "sim/board/board.h"
#include "tests/firmware/platform/access_log.h"

namespace {

// Works on port B through the access log of the base class. The port is enabled after the base
// setup and the log then cleared, so a test starts with an empty one.
class GpioCallsTest : public sim::test::AccessLogTest {
protected:
    void SetUp() override {
        AccessLogTest::SetUp();
        SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOB);
        accesses.clear();
    }
    std::uint32_t r(std::uint32_t offset) { return reg::read(GPIO_PORTB_BASE + offset); }
    // Pins 2 and 6, 0x44. The remaining pins are 0xBB; the cast is needed because ~ works on int
    // and would otherwise give a negative value.
    static constexpr std::uint8_t kPins = GPIO_PIN_2 | GPIO_PIN_6;
    static constexpr std::uint8_t kOthers = static_cast<std::uint8_t>(~kPins);
};

TEST_F(GpioCallsTest, PinTypesSetDirectionFunctionAndPadOfThosePinsOnly) {
    const struct {
        const char* name;
        void (*type)(std::uint32_t, std::uint8_t);
        // A timer pin keeps the direction it had: 0x5A & 0x44 leaves pin 6 set and pin 2 clear.
        std::uint32_t dir;  // of the pins; the alternate function has them as its block drives them
        bool alternate;
    } cases[] = {
        {"output", GPIOPinTypeGPIOOutput, kPins, false},
        {"input", GPIOPinTypeGPIOInput, 0, false},
        {"timer", GPIOPinTypeTimer, 0x5Au & kPins, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In both patterns one of the two pins starts set and the other clear, so a call that only
        // sets or only clears bits cannot pass by luck.
        for (const std::uint32_t offset : {GPIODIR, GPIOAFSEL, GPIOPUR, GPIOAMSEL, GPIODEN})
            reg::write(GPIO_PORTB_BASE + offset, offset == GPIODIR || offset == GPIOAFSEL ? 0x5A : 0xA5);
        c.type(GPIO_PORTB_BASE, kPins);
        EXPECT_EQ(r(GPIODIR) & kPins, c.dir);
        EXPECT_EQ(r(GPIODIR) & kOthers, 0x5Au & kOthers);
        EXPECT_EQ(r(GPIOAFSEL) & kPins, c.alternate ? kPins : 0);
        EXPECT_EQ(r(GPIOAFSEL) & kOthers, 0x5Au & kOthers);
        EXPECT_EQ(r(GPIODEN) & kPins, kPins);
        EXPECT_EQ(r(GPIOPUR) & kPins, 0u);
        EXPECT_EQ(r(GPIOAMSEL) & kPins, 0u);
        EXPECT_EQ(r(GPIODR2R) & kPins, kPins);
    }
}

TEST_F(GpioCallsTest, PadConfigSetsStrengthAndType) {
    const struct {
        const char* name;
        std::uint32_t strength, type;
        std::uint32_t dr2r, dr4r, dr8r, slr, odr, pur, pdr, den, amsel;  // of the pins: 1 set, 0 clear
    } cases[] = {
        {"2 mA push-pull", GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD, 1, 0, 0, 0, 0, 0, 0, 1, 0},
        {"4 mA with pull-up", GPIO_STRENGTH_4MA, GPIO_PIN_TYPE_STD_WPU, 0, 1, 0, 0, 0, 1, 0, 1, 0},
        {"8 mA slew-rate controlled, pull-down", GPIO_STRENGTH_8MA_SC, GPIO_PIN_TYPE_STD_WPD, 0, 0, 1, 1, 0, 0, 1, 1,
         0},
        {"open drain", GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_OD, 1, 0, 0, 0, 1, 0, 0, 1, 0},
        {"analog", GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_ANALOG, 1, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    // The port is not reset between rows, so each configuration also has to undo the one before: 4
    // mA drops the 2 mA bit, open drain drops the pull-down and slew control, and analog drops
    // open drain and the digital enable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GPIOPadConfigSet(GPIO_PORTB_BASE, kPins, c.strength, c.type);
        const std::pair<std::uint32_t, std::uint32_t> expected[] = {
            {GPIODR2R, c.dr2r}, {GPIODR4R, c.dr4r}, {GPIODR8R, c.dr8r}, {GPIOSLR, c.slr},     {GPIOODR, c.odr},
            {GPIOPUR, c.pur},   {GPIOPDR, c.pdr},   {GPIODEN, c.den},   {GPIOAMSEL, c.amsel},
        };
        for (const auto& [offset, set] : expected) EXPECT_EQ(r(offset) & kPins, set ? kPins : 0u) << std::hex << offset;
    }
}

TEST_F(GpioCallsTest, PinWriteAndReadTouchOnlyThePinsNamed) {
    GPIOPinTypeGPIOOutput(GPIO_PORTB_BASE, 0xFF);
    // Pins 0 to 3 high and the rest low is the state the masked write must preserve.
    GPIOPinWrite(GPIO_PORTB_BASE, 0xFF, 0x0F);
    accesses.clear();
    GPIOPinWrite(GPIO_PORTB_BASE, kPins, 0xFF);
    ASSERT_EQ(writes().size(), 1u);
    // The pin mask travels in address bits 2 to 9, here 0x44 << 2 = 0x110, so a single write
    // changes just those pins with no read-modify-write. The value 0xFF reaches only pins 2 and 6,
    // and the port then reads 0x0F | 0x44 = 0x4F.
    EXPECT_EQ(writes()[0].address, GPIO_PORTB_BASE + (std::uint32_t{kPins} << 2));
    EXPECT_EQ(GPIOPinRead(GPIO_PORTB_BASE, 0xFF), 0x0F | kPins);
    // Pin 6 is high and pin 7 low. The result keeps the pin's own bit position and is not shifted
    // down to 1.
    EXPECT_EQ(GPIOPinRead(GPIO_PORTB_BASE, GPIO_PIN_6 | GPIO_PIN_7), GPIO_PIN_6);
    EXPECT_EQ(host.board.net({'B', 6}).level(), sim::Level::High);
}

}  // namespace
