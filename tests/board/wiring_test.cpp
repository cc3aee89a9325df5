// The board built from its wiring table: one device per part line, on the pins the board has them
// on, alternate functions routed only while selected, the board's pull-ups, the links and the
// wiring without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/board/board.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"

namespace sim {
namespace {

// Gives each test a freshly built board with its GPIO ports and UART0 already clocked, so a test
// body starts with the pins as reset leaves them. Tests set up ports through bus writes, as
// firmware would, then judge the outcome from the nets, the devices' own state and the board's
// list of contentions.
class WiringTest : public ::testing::Test {
protected:
    explicit WiringTest(WiringOptions options = {}) : board(options) {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, 0x3F);  // every port
        board.bus.write(SYSCTL_BASE + RCGCUART, RCGCUART_R0);
        // A port's registers fault while its clock is off, and a gate opens only some cycles after
        // its bit is written, so register accesses must come after this wait.
        board.clock.advanceBy(milliseconds(1));  // the clocks settle
    }
    void write(char port, std::uint32_t offset, std::uint32_t value) {
        board.bus.write(GPIO_PORTA_BASE + portOffset(port) + offset, value);
    }
    std::uint32_t read(char port, std::uint32_t offset) {
        return board.bus.read(GPIO_PORTA_BASE + portOffset(port) + offset);
    }
    // The ports do not lie evenly spaced, hence a table: 'E' gives index 4 and 0x20000, not
    // 0x4000. The index is unchecked, so only 'A' to 'F' may be passed.
    static std::uint32_t portOffset(char port) {
        constexpr std::uint32_t kOffsets[] = {0, 0x1000, 0x2000, 0x3000, 0x20000, 0x21000};
        return kOffsets[port - 'A'];
    }
    // Looks at the net itself, not the port's data register, so it also tells a floating line from
    // a low one.
    Level level(char port, std::uint8_t pin) const { return board.net({port, pin}).level(); }

    Board board;
};

TEST_F(WiringTest, DevicesSitOnTheBoardsPins) {
    const struct {
        const char* part;
        const char* terminal;
        const char* pin;
    } cases[] = {
        {"RGB LED", "red", "PF1"}, {"RGB LED", "blue", "PF2"},   {"RGB LED", "green", "PF3"},
        {"SW1", "contact", "PF4"}, {"SW2", "contact", "PF0"},    {"console", "tx", "PA0"},
        {"console", "rx", "PA1"},  {"keypad", "row0", "PE0"},    {"keypad", "row3", "PE3"},
        {"keypad", "col0", "PC4"}, {"keypad", "col3", "PC7"},    {"display", "a", "PB0"},
        {"display", "dp", "PB7"},  {"display", "digit0", "PA4"}, {"display", "digit3", "PA7"},
        {"sensor", "scl", "PD0"},  {"sensor", "sda", "PD1"},
    };
    for (const auto& c : cases) EXPECT_EQ(board.terminal(c.part, c.terminal).pin().name(), c.pin) << c.part;
    // The same exception covers a name the board does not have and, on the next line, a known name
    // asked for as the wrong device type.
    EXPECT_THROW(board.terminal("SW3", "contact"), std::out_of_range);
    EXPECT_THROW(board.device<RgbLed>("SW1"), std::out_of_range) << "SW1 is no LED";
}

TEST_F(WiringTest, EachPartOfTheTableIsOneDeviceInItsOrder) {
    std::vector<std::string> parts, devices;
    for (const Part& part : boardWiring().parts) parts.emplace_back(part.name);
    for (const auto& device : board.devices()) devices.push_back(device->name());
    // Comparing whole lists catches a missing, extra, repeated or reordered device at once.
    EXPECT_EQ(devices, parts);
    EXPECT_EQ(board.device<Mlx90640>("sensor").address(), 0x33) << "the address its line gives";
    EXPECT_EQ(board.device<PushSwitch>("SW2").keys().at(0).key, '2') << "the key its line gives";
}

TEST(WiringTable, APartIsItsLineOfTheTable) {
    // A local copy, so the added row reaches only the board built from it below.
    Wiring wiring = boardWiring();
    wiring.parts.push_back({"SW3", PushSwitch::build, {{"contact", {'E', 4}, 0, true}}, {.key = '3'}});
    Board board(wiring);
    PushSwitch& sw3 = board.device<PushSwitch>("SW3");
    EXPECT_EQ(sw3.contact().pin().name(), "PE4");
    EXPECT_EQ(sw3.keys().at(0).key, '3');
    // No port register is written on this board, so the high level can come only from the wiring
    // row.
    EXPECT_EQ(board.net({'E', 4}).level(), Level::High) << "its pull-up";
    sw3.press();
    EXPECT_EQ(board.net({'E', 4}).level(), Level::Low);
}

TEST_F(WiringTest, LedLightsFromItsPinsAndSwitchesPullTheirPinsLow) {
    write('F', GPIODIR, 0x0E);
    // 0x1E is the three LED outputs of 0x0E plus bit 4, which lets SW1's pin be read as a digital
    // input.
    write('F', GPIODEN, 0x1E);
    // An open switch drives nothing; this pull-up is what makes PF4 read 1 until the press.
    write('F', GPIOPUR, 0x10);
    write('F', GPIODATA_ALL, 0x0A);  // PF1 red and PF3 green
    EXPECT_EQ(board.device<RgbLed>("RGB LED").colour(), RgbLed::kRed | RgbLed::kGreen);
    EXPECT_EQ(read('F', GPIODATA_ALL) & 0x10, 0x10u);
    board.device<PushSwitch>("SW1").press();
    EXPECT_EQ(read('F', GPIODATA_ALL) & 0x10, 0x00u);
    EXPECT_TRUE(board.contentions().empty());
}

TEST_F(WiringTest, TwoDriversFightingIsReportedNotResolved) {
    std::vector<std::string> heard;
    const Subscription listening =
        board.contentionStarted.subscribe([&](const Contention& c) { heard.push_back(c.net + ": " + c.drivers); });
    write('F', GPIODIR, 0x10);  // SW1's pin made an output at 1
    write('F', GPIODEN, 0x10);
    write('F', GPIODATA_ALL, 0x10);
    // The extra 31 microseconds set the press apart from the register writes, so the recorded time
    // can match only the press.
    const Time pressedAt = board.clock.now() + microseconds(31);
    board.clock.advanceTo(pressedAt);
    board.device<PushSwitch>("SW1").press();
    ASSERT_EQ(board.contentions().size(), 1u);
    EXPECT_EQ(board.contentions()[0].at, pressedAt);
    EXPECT_EQ(heard, (std::vector<std::string>{"PF4: PF4 high, SW1 contact low"}));
    EXPECT_TRUE(board.net({'F', 4}).contended());
    board.device<PushSwitch>("SW1").release();
    // contended() tells the present state and ends with the release, while contentions() is a
    // record that keeps its entry.
    EXPECT_FALSE(board.net({'F', 4}).contended());
    EXPECT_EQ(board.contentions().size(), 1u);
}

TEST_F(WiringTest, ConsoleLineReachesUart0OnlyWhileMuxedToIt) {
    auto& console = board.device<SerialConsole>("console");
    board.uart0.write(UARTIBRD, 8);
    board.uart0.write(UARTFBRD, 43);
    // The divisor written above takes effect with this write, so it has to follow both. 8 + 43/64
    // is about 115,300 baud from a 16 MHz clock, some 87 microseconds a frame, well within the 2
    // ms waits below.
    board.uart0.write(UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    board.uart0.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    // Each later row spoils one condition of the first: the alternate function select, the
    // function number or the digital enable. Any one of them must cut both directions.
    const struct {
        const char* name;
        std::uint32_t afsel, den, pctl;
        bool reaches;
    } cases[] = {
        {"muxed to UART0", 0x03, 0x03, GPIOPCTL_PMC(0, GPIOPCTL_PA0_U0RX) | GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX), true},
        {"plain GPIO", 0x00, 0x03, GPIOPCTL_PMC(0, GPIOPCTL_PA0_U0RX) | GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX), false},
        {"another function", 0x03, 0x03, GPIOPCTL_PMC(0, 8) | GPIOPCTL_PMC(1, 8), false},
        {"not digital", 0x03, 0x00, GPIOPCTL_PMC(0, GPIOPCTL_PA0_U0RX) | GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX), false},
    };
    for (const auto& c : cases) {
        write('A', GPIOAFSEL, c.afsel);
        write('A', GPIODEN, c.den);
        write('A', GPIOPCTL, c.pctl);
        // The console's output piles up over the rows, so only its growth is counted.
        const std::size_t before = console.output().size();
        board.uart0.write(UARTDR, 'x');
        console.type("y");
        board.clock.advanceBy(milliseconds(2));
        EXPECT_EQ(console.output().size() - before, c.reaches ? 1u : 0u) << c.name;
        EXPECT_EQ(board.uart0.receiveCount(), c.reaches ? 1u : 0u) << c.name;
        while (board.uart0.receiveCount()) board.uart0.read(UARTDR);
        board.clock.advanceBy(milliseconds(2));  // a held byte waits for the receiver: let it go
        while (board.uart0.receiveCount()) board.uart0.read(UARTDR);
    }
}

TEST_F(WiringTest, Uart0TransmitLineIdlesHighOnlyWhileMuxed) {
    EXPECT_EQ(level('A', 1), Level::Floating);
    write('A', GPIODEN, 0x02);
    write('A', GPIOAFSEL, 0x02);
    write('A', GPIOPCTL, GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX));
    // UARTCTL is not written in this test: the high is the line's idle level, not the result of a
    // transmission.
    EXPECT_EQ(level('A', 1), Level::High);
    EXPECT_EQ(level('A', 0), Level::High) << "the terminal's line idles high";
}

TEST_F(WiringTest, I2c3LinesArePulledUpAndRoutedOnlyWhileMuxed) {
    // Port D is still unconfigured here, so these levels come from the board's pull-ups.
    EXPECT_EQ(level('D', 0), Level::High);
    EXPECT_EQ(level('D', 1), Level::High);
    Terminal& sda = board.terminal("sensor", "sda");
    EXPECT_FALSE(sda.routed());
    write('D', GPIODEN, 0x03);
    write('D', GPIOAFSEL, 0x03);
    // Open drain is set for SDA alone. The pin then never drives high, so the sensor can pull the
    // line low without a contention.
    write('D', GPIOODR, 0x02);
    write('D', GPIOPCTL, GPIOPCTL_PMC(0, GPIOPCTL_PD0_I2C3SCL) | GPIOPCTL_PMC(1, GPIOPCTL_PD1_I2C3SDA));
    EXPECT_TRUE(sda.routed());
    EXPECT_TRUE(board.terminal("sensor", "scl").routed());
    sda.drive(Drive::Low);  // the sensor acknowledges: open drain, no fight
    EXPECT_EQ(read('D', GPIODATA_ALL) & 0x02, 0x00u);
    sda.drive(Drive::None);
    EXPECT_EQ(read('D', GPIODATA_ALL) & 0x02, 0x02u);
    EXPECT_TRUE(board.contentions().empty());
}

TEST_F(WiringTest, LinksJoinPb6ToPd0AndPb7ToPd1) {
    // Comparing addresses proves that both pins share one net, where equal levels could be chance.
    EXPECT_EQ(&board.net({'B', 6}), &board.net({'D', 0}));
    EXPECT_EQ(&board.net({'B', 7}), &board.net({'D', 1}));
    EXPECT_EQ(board.net({'B', 6}).name(), "PB6/PD0");
    write('B', GPIODEN, 0x40);
    write('B', GPIODIR, 0x40);  // PB6 output at 0 pulls the sensor's SCL low
    EXPECT_EQ(level('D', 0), Level::Low);
    write('D', GPIODEN, 0x01);
    write('D', GPIODIR, 0x01);
    // Until this write both outputs hold 0 and agree; raising PD0 against PB6 starts the one
    // contention.
    write('D', GPIODATA_ALL, 0x01);
    ASSERT_EQ(board.contentions().size(), 1u);
    EXPECT_EQ(board.contentions()[0].drivers, "PB6 low, PD0 high");
}

TEST_F(WiringTest, SwitchEdgeRaisesThePortsInterruptLineUntilCleared) {
    write('F', GPIODEN, 0x10);
    write('F', GPIOPUR, 0x10);
    write('F', GPIOIM, 0x10);  // falling edge, the reset sense
    EXPECT_FALSE(board.scs.interruptLine(GPIO_PORTF_IRQ));
    board.device<PushSwitch>("SW1").press();
    EXPECT_TRUE(board.scs.interruptLine(GPIO_PORTF_IRQ));
    EXPECT_FALSE(board.scs.interruptLine(GPIO_PORTE_IRQ));
    // The switch is still held, so the line drops only because the interrupt was latched from an
    // edge; a level-sensed one would stay raised.
    write('F', GPIOICR, 0x10);
    EXPECT_FALSE(board.scs.interruptLine(GPIO_PORTF_IRQ));
}

// Runs the same setup on a board whose PB6 to PD0 and PB7 to PD1 links are left out.
class WiringWithoutLinksTest : public WiringTest {
protected:
    WiringWithoutLinksTest() : WiringTest(WiringOptions{.links = false}) {}
};

TEST_F(WiringWithoutLinksTest, PinsStayApart) {
    EXPECT_NE(&board.net({'B', 6}), &board.net({'D', 0}));
    EXPECT_EQ(board.net({'B', 7}).name(), "PB7");
    write('B', GPIODEN, 0x40);
    // The data register is untouched and resets to 0, so making PB6 an output is enough to drive
    // it low.
    write('B', GPIODIR, 0x40);
    EXPECT_EQ(level('B', 6), Level::Low);
    EXPECT_EQ(level('D', 0), Level::High) << "only the pull-up on the sensor's line";
}

}  // namespace
}  // namespace sim
