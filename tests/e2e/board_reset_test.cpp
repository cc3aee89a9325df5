// The board reset and the pins as devices see them, on real images: a reset puts the chip back
// while the devices keep their state, the firmware's own reset request takes the same path, and
// scenario steps drive and check pins.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/regs/gpio.h"
#include "process.h"
#include "sim/api/simulation.h"
#include "sim/core/cycle_model.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/scenario_runner.h"

namespace sim {
namespace {

using Switch = Simulation::Switch;

TEST(BoardReset, ChipBackToResetValuesDevicesKeepTheirState) {
    Simulation sim(e2e::firmwareImage("sample"));
    sim.runFor(milliseconds(10));  // Port F set up
    sim.press(Switch::SW1);
    const GpioPort& portF = sim.board().gpio('F');
    ASSERT_NE(portF.den(), 0);
    sim.reset();
    EXPECT_TRUE(sim.pressed(Switch::SW1)) << "a held switch stays held";
    EXPECT_EQ(sim.pinLevel({'F', 4}), Level::Low) << "and holds its pin low";
    EXPECT_EQ(portF.den(), 0) << "Port F back to its reset values";
    EXPECT_FALSE(sim.board().sysctl.gpioClocked(5)) << "its clock gated off again";
    EXPECT_EQ(sim.emulator().pc(), sim.emulator().image().symbol("ResetISR").value());
    EXPECT_EQ(sim.pinLevel({'F', 1}), Level::Floating) << "the LED's pins undriven until set up again";
    sim.runFor(milliseconds(10));
    EXPECT_NE(portF.den(), 0) << "the firmware runs again from reset";
}

TEST(BoardReset, TheFirmwaresResetRequestResetsTheWholeBoard) {
    Simulation sim(e2e::firmwareImage("faults"));
    auto& probe = sim.device<PinProbe>("pins");
    constexpr unsigned kResetRequest = 23;  // the faults image's kind that writes AIRCR.SYSRESETREQ
    for (std::uint8_t pin = 0; pin < 5; ++pin)
        probe.drive({'B', pin}, (kResetRequest >> pin) & 1 ? Drive::High : Drive::Low);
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

struct ScenarioCase {
    const char* name;
    const char* steps;
    bool passes;
    const char* message;  // the failure's, after "t.scn:"
};

TEST(PinSteps, SetFloatExpectPinAndResetInScenarios) {
    const ScenarioCase cases[] = {
        {"a pin nobody drives floats",
         "expect pin PB5 z\nset PB5 high\nexpect pin PB5 high\nfloat PB5\nexpect pin PB5 z\n", true, ""},
        {"the switch pull-ups once sample sets them", "expect pin PF4 z\nexpect pin PF4 high within 1ms\n", true, ""},
        {"a level held only between two checks counts",
         "wait 200ms\npress SW1 for 150ms\nexpect pin PF3 high within 20ms\n", true, ""},
        {"driving SW2's pin low as a press",
         "wait 200ms\nset PF0 low\nwait 150ms\nfloat PF0\nexpect led off within 1s\n", true, ""},
        {"reset: the LED goes dark, the held switch stays down",
         "press SW1 for 150ms\nexpect led green within 20ms\npress SW1\nreset\nexpect pin PF3 z\nexpect pin PF4 low\n",
         true, ""},
        {"an expected level that never comes", "wait 1ms\nexpect pin PF1 high within 2ms\n", false,
         "2: expected PF1 high within 2ms, it is low (at 3ms)"},
    };
    for (const ScenarioCase& c : cases) {
        Simulation sim(e2e::firmwareImage("sample"));
        std::ostringstream errors;
        const front::ScenarioOutcome outcome =
            front::runScenario(sim, front::parseScenario(c.steps, "t.scn", sim.devices()), errors);
        EXPECT_EQ(outcome, c.passes ? front::ScenarioOutcome::Passed : front::ScenarioOutcome::ExpectationFailed)
            << c.name << ": " << errors.str();
        if (!c.passes) {
            EXPECT_EQ(errors.str(), std::string("t.scn:") + c.message + "\n") << c.name;
        }
    }
}

TEST(PinSteps, AnExpectationHoldsAtTheCycleThePinChanges) {
    Simulation sim(e2e::firmwareImage("sample"));
    auto& probe = sim.device<PinProbe>("pins");
    const Cycles at = milliseconds(1) + 37;  // PB5 is not digitally enabled: no port sees it
    sim.board().clock.schedule(at, [&] { probe.drive({'B', 5}, Drive::High); });
    const std::string text = "expect pin PB5 high within 2ms\n";
    std::ostringstream errors;
    ASSERT_EQ(front::runScenario(sim, front::parseScenario(text, "t.scn", sim.devices()), errors),
              front::ScenarioOutcome::Passed)
        << errors.str();
    // At the first instruction boundary after the change, not at the next poll of the wait.
    EXPECT_GE(sim.now(), at);
    EXPECT_LE(sim.now(), at + cycles::kLongestInstruction);
}

TEST(PinState, LevelsAndFunctionsOfEveryPin) {
    Simulation sim(e2e::firmwareImage("sample"));
    sim.runFor(milliseconds(10));
    const std::string state = sim.stateJson();
    for (const char* pin :
         {R"("PF1":{"level":"low","function":"gpio_out"})", R"("PF4":{"level":"high","function":"gpio_in"})",
          R"("PA1":{"level":"z","function":"U0TX"})", R"("PC0":{"level":"high","function":"TCK"})",
          R"("PE0":{"level":"z","function":"disabled"})", R"("PD0":{"level":"high","function":"disabled"})"})
        EXPECT_NE(state.find(pin), std::string::npos) << pin << " in " << state;
    EXPECT_NE(state.find(R"("sw1":{"pressed":false},"sw2":{"pressed":false})"), std::string::npos) << state;
}

}  // namespace
}  // namespace sim
