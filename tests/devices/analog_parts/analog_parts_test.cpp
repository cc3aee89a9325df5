// The potentiometer and the voltage source: the voltage they hold their pin's net at, their
// scenario steps (held steps undone at their end, mistakes refused), keys, status and state.
#include <gtest/gtest.h>

#include <string>

#include "sim/board/board.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/devices/voltage_source/voltage_source.h"
#include "sim/frontends/scenario.h"
#include "sim/json/json.h"

namespace sim {
namespace {

// Each test gets a new fixture, and with it a new board with the analog parts wired in, so nothing
// set in one test reaches the next. Scenario text is parsed against this board's devices, so a
// step acts on the same potentiometer and source that the tests read directly.
class AnalogPartsTest : public ::testing::Test {
protected:
    front::Scenario parse(const std::string& text) { return front::parseScenario(text, "t.scn", board.devices()); }
    // Takes text of exactly one step and calls only its start action, not its end, so what the
    // step sets stays in force for the checks that follow.
    void run(const std::string& text) {
        front::Scenario s = parse(text);
        ASSERT_EQ(s.steps.size(), 1u);
        s.steps[0].action.start();
    }
    double volts(PinId pin) const { return board.net(pin).voltage(); }

    // Must stay above the two references: members are initialised in the order they are declared,
    // and both look their device up on this board.
    Board board{WiringOptions{.analog = true}};
    Potentiometer& pot = board.device<Potentiometer>("POT1");
    VoltageSource& source = board.device<VoltageSource>("V1");
};

// The cases share one board and run in order. Names match in either case, the percent sign and the
// unit may be left out, and 12.5% of 3.3 V comes to 0.4125 V.
TEST_F(AnalogPartsTest, StepsSetTheVoltageOnTheirPin) {
    const struct {
        const char* step;
        PinId pin;
        double volts;
    } cases[] = {
        {"turn POT1 40%", {'E', 5}, 0.4 * kSupplyVolts},
        {"turn pot1 100", {'E', 5}, kSupplyVolts},
        {"turn POT1 0%", {'E', 5}, 0.0},
        {"turn POT1 12.5%", {'E', 5}, 0.125 * kSupplyVolts},
        {"set voltage V1 1.2V", {'E', 4}, 1.2},
        {"set voltage v1 800mV", {'E', 4}, 0.8},
        {"set voltage V1 3.3", {'E', 4}, 3.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        run(c.step);
        EXPECT_DOUBLE_EQ(volts(c.pin), c.volts);
    }
    // What the last case for each device left behind: the fourth turn and the third voltage.
    EXPECT_EQ(pot.position(), 12.5);
    EXPECT_EQ(source.volts(), 3.3);
}

// Start and end are called by hand, so the durations in the text play no part. Each end has to
// bring back the value its own step found, 30% and 1.0 V, while the other step overlaps it.
TEST_F(AnalogPartsTest, AHeldStepGoesBackAtItsEnd) {
    pot.turn(30);
    source.set(1.0);
    front::Scenario s = parse("turn POT1 90% for 1s\nset voltage V1 2V for 10ms\n");
    s.steps[0].action.start();
    s.steps[1].action.start();
    EXPECT_EQ(pot.position(), 90);
    EXPECT_EQ(source.volts(), 2.0);
    s.steps[0].action.end();
    s.steps[1].action.end();
    EXPECT_EQ(pot.position(), 30);
    EXPECT_EQ(source.volts(), 1.0);
}

TEST_F(AnalogPartsTest, MistakesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"turn POT1 140%", "t.scn:1: not a position: '140%' (0% to 100%)"},
        {"turn POT1 -5%", "t.scn:1: not a position: '-5%' (0% to 100%)"},
        {"turn POT1 half", "t.scn:1: not a position: 'half' (0% to 100%)"},
        {"turn POT1", "t.scn:1: expected a position such as 40%"},
        {"turn POT2 10%", "t.scn:1: cannot turn 'POT2': nothing of that name on this board"},
        {"set voltage V1 5V", "t.scn:1: not a voltage: '5V' (0V to 3.3V)"},
        {"set voltage V1 1.2A", "t.scn:1: not a voltage: '1.2A' (0V to 3.3V)"},
        {"turn POT1 40% 1", "t.scn:1: unexpected '1'"},
    };
    for (const auto& [text, message] : cases) {
        // Parsing alone has to throw: no action is started, so names and ranges are checked before
        // a scenario runs.
        try {
            parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const front::ScenarioError& e) {
            // Compares only as many characters as the expected message has, so the parser may add
            // more after it.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(message).size()), message) << e.what();
        }
    }
}

TEST_F(AnalogPartsTest, KeysTakeAPositionOrAVoltage) {
    const DeviceKey potKey = pot.keys().at(0);
    EXPECT_EQ(potKey.key, 'o');
    EXPECT_EQ(potKey.takes, DeviceKey::Takes::Line);
    EXPECT_EQ(potKey.act("75%"), "POT1 at 75%");
    // A refused line comes back as a hint in the returned text rather than as an exception, and
    // the position stays at the 75 set before.
    EXPECT_EQ(potKey.act("200"), "POT1: a position from 0% to 100%, e.g. 40%");
    EXPECT_EQ(pot.position(), 75);
    const DeviceKey sourceKey = source.keys().at(0);
    EXPECT_EQ(sourceKey.key, 'v');
    EXPECT_EQ(sourceKey.act("2.5v"), "V1 at 2.5V");
    EXPECT_EQ(sourceKey.act("high"), "V1: a voltage from 0V to 3.3V, e.g. 1.2V");
    EXPECT_EQ(source.volts(), 2.5);
}

TEST_F(AnalogPartsTest, StatusAndState) {
    pot.turn(40);
    source.set(1.25);
    EXPECT_EQ(pot.status(false), "POT1 40%");
    EXPECT_EQ(source.status(false), "V1 1.25V");
    json::Object state;
    // Both devices add to the same object, each under its name in lower case. The volts follow
    // from the position: 40% of 3.3 V is 1.32 V.
    pot.writeState(state);
    source.writeState(state);
    EXPECT_EQ(state.str(), R"({"pot1":{"type":"potentiometer","position_percent":40,"volts":1.32},)"
                           R"("v1":{"type":"voltage_source","volts":1.25}})");
}

TEST_F(AnalogPartsTest, TheBoardWithoutAnalogPartsHasNone) {
    Board plain;
    EXPECT_THROW(plain.device<Potentiometer>("POT1"), std::out_of_range);
    // A floating net reads 0 V just as one held at 0 V does, so the level is checked as well to
    // tell them apart.
    EXPECT_DOUBLE_EQ(plain.net({'E', 5}).voltage(), 0.0) << "a floating pin";
    EXPECT_EQ(plain.net({'E', 5}).level(), Level::Floating);
}

}  // namespace
}  // namespace sim
