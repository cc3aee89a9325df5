// The board reset on real images: a reset puts the chip back while the devices keep their state,
// and the firmware's own reset request takes the same path.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "tests/images/fault_kinds.h"

namespace sim {
namespace {

using Switch = Simulation::Switch;

TEST(BoardReset, ChipBackToResetValuesDevicesKeepTheirState) {
    Simulation sim(e2e::firmwareImage("sample"));
    sim.runFor(milliseconds(10));  // Port F set up
    sim.press(Switch::SW1);
    // The reference is used on both sides of the reset, so the reset must put the port's registers
    // back in place and not replace the port object.
    const GpioPort& portF = sim.board().gpio('F');
    ASSERT_NE(portF.den(), 0);
    sim.reset();
    EXPECT_TRUE(sim.pressed(Switch::SW1)) << "a held switch stays held";
    EXPECT_EQ(sim.pinLevel({'F', 4}), Level::Low) << "and holds its pin low";
    EXPECT_EQ(portF.den(), 0) << "Port F back to its reset values";
    // Ports are numbered from A = 0, so 5 is Port F here and 1 is Port B in the next test.
    EXPECT_FALSE(sim.board().sysctl.gpioClocked(5)) << "its clock gated off again";
    EXPECT_EQ(sim.emulator().pc(), sim.emulator().image().symbol("ResetISR").value());
    EXPECT_EQ(sim.pinLevel({'F', 1}), Level::Floating) << "the LED's pins undriven until set up again";
    sim.runFor(milliseconds(10));
    EXPECT_NE(portF.den(), 0) << "the firmware runs again from reset";
}

TEST(BoardReset, TheFirmwaresResetRequestResetsTheWholeBoard) {
    Simulation sim(e2e::firmwareImage("faults"));
    auto& probe = sim.device<PinProbe>("pins");
    // The five pins carry the number of the wanted fault kind, lowest bit on PB0. A kind of 5, for
    // example, would drive PB0 and PB2 high and the other three low.
    for (std::uint8_t pin = 0; pin < 5; ++pin)
        probe.drive({'B', pin}, (kSystemReset >> pin) & 1 ? Drive::High : Drive::Low);
    // Expectations inside a callback that is never called cannot fail, so this flag proves that it
    // ran. The subscription must live until runFor returns, and the stop request keeps the
    // firmware from starting over and asking for a reset again.
    bool checked = false;
    const Subscription afterReset = sim.emulator().resetRequests().subscribe([&] {
        EXPECT_EQ(sim.board().gpio('B').den(), 0) << "the board's reset ran first";
        EXPECT_FALSE(sim.board().sysctl.gpioClocked(1));
        checked = true;
        sim.emulator().requestStop();
    });
    sim.runFor(milliseconds(1));
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace sim
