// The sensor's scenario steps, keys, status line and state: scene changes and faults as a
// scenario writes them, held steps undone at their end, and the mistakes refused.
#include <gtest/gtest.h>

#include <string>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/frontends/scenario.h"
#include "sim/json/json.h"

namespace sim {
namespace {

// Works the sensor of a default board through the texts a user would write. A scenario text is
// parsed against the board's devices, and the resulting step changes nothing until its action's
// start is called; the end of a held step takes the change back. Key commands act at once and
// answer with a line of text. The tests then look at the sensor's own scene and faults, its SCL
// net, or the status line and JSON it reports. Mistakes in a scenario surface as exceptions while
// parsing, those in a key command as the returned text.
class SensorStepsTest : public ::testing::Test {
protected:
    front::Scenario parse(const std::string& text) { return front::parseScenario(text, "t.scn", board.devices()); }
    Mlx90640& sensor() { return board.device<Mlx90640>("sensor"); }
    DeviceKey key(char k) {
        for (DeviceKey& d : sensor().keys())
            if (d.key == k) return d;
        // Throwing makes a test fail at the lookup, since there is no DeviceKey to return for an
        // unknown character.
        throw std::out_of_range("no key");
    }

    Board board;
};

TEST_F(SensorStepsTest, StepsChangeTheSceneAndTheFaults) {
    struct Case {
        const char* step;
        mlx90640::Scene scene;
        Mlx90640::Faults faults;
    };
    // The default scene: ambient 25 C and a spot of 35 C and radius 4 at row 12, column 16. What a
    // step leaves out keeps these values in the table below.
    const mlx90640::Scene initial;
    const Case cases[] = {
        {"scene ambient 20C", {20, initial.hotspot}, {}},
        {"scene hotspot 3,4 50C radius 2", {25, {3, 4, 50, 2}}, {}},
        {"scene hotspot 45C", {25, {12, 16, 45, 4}}, {}},
        {"scene HOTSPOT 0,31", {25, {0, 31, 35, 4}}, {}},
        {"scene hotspot radius 0.5", {25, {12, 16, 35, 0.5}}, {}},
        {"scene hotspot -10.5c", {25, {12, 16, -10.5, 4}}, {}},
        {"sensor fault absent", initial, {.absent = true}},
        {"sensor fault nack 4", initial, {.nackByte = 4}},
        {"sensor fault hold-scl", initial, {.holdClock = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case starts from the defaults, so nothing carries over from the step before it.
        sensor().setScene({});
        sensor().setFaults({});
        front::Scenario s = parse(c.step);
        ASSERT_EQ(s.steps.size(), 1u);
        s.steps[0].action.start();
        const mlx90640::Scene& now = sensor().scene();
        EXPECT_EQ(now.ambient, c.scene.ambient);
        EXPECT_EQ(now.hotspot.row, c.scene.hotspot.row);
        EXPECT_EQ(now.hotspot.column, c.scene.hotspot.column);
        EXPECT_EQ(now.hotspot.celsius, c.scene.hotspot.celsius);
        EXPECT_EQ(now.hotspot.radius, c.scene.hotspot.radius);
        EXPECT_EQ(sensor().faults().absent, c.faults.absent);
        EXPECT_EQ(sensor().faults().nackByte, c.faults.nackByte);
        EXPECT_EQ(sensor().faults().holdClock, c.faults.holdClock);
    }
    // The last case was started but never ended, so its hold on SCL is lifted here.
    sensor().setFaults({});
}

TEST_F(SensorStepsTest, ChangesApplyToTheSceneAsTheStepFindsIt) {
    // All three steps are parsed before any is started. The second can keep the 45 C only by
    // reading the scene when it starts, not when it is parsed.
    front::Scenario s = parse("scene hotspot 45C\nscene hotspot 2,3\nscene ambient 15C for 1s\n");
    s.steps[0].action.start();
    s.steps[1].action.start();
    EXPECT_EQ(sensor().scene().hotspot.celsius, 45) << "the move keeps the temperature set before it";
    EXPECT_EQ(sensor().scene().hotspot.row, 2u);
    s.steps[2].action.start();
    EXPECT_EQ(sensor().scene().ambient, 15);
    s.steps[2].action.end();
    // The end brings back the ambient found at the start, 25 C.
    EXPECT_EQ(sensor().scene().ambient, 25) << "a held step undone at its end";

    front::Scenario f = parse("sensor fault hold-scl for 1ms");
    f.steps[0].action.start();
    // PD0 carries the sensor's SCL: held low by the fault, and high again as soon as the step
    // ends.
    EXPECT_EQ(board.net({'D', 0}).level(), Level::Low);
    f.steps[0].action.end();
    EXPECT_EQ(board.net({'D', 0}).level(), Level::High);
}

TEST_F(SensorStepsTest, MistakesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"scene", "t.scn:1: expected ambient or hotspot"},
        {"scene warm 5C", "t.scn:1: unknown scene part 'warm' (ambient or hotspot)"},
        {"scene ambient hot", "t.scn:1: not a temperature: 'hot' (such as 45C, from -40C to 300C)"},
        {"scene ambient 400C", "t.scn:1: not a temperature: '400C'"},
        {"scene hotspot 24,0", "t.scn:1: no pixel 24,0 (rows 0-23, columns 0-31)"},
        {"scene hotspot 3,x", "t.scn:1: expected the hot spot's position as ROW,COL"},
        {"scene hotspot", "t.scn:1: expected the hot spot's ROW,COL, temperature"},
        {"scene hotspot 45C radius -1", "t.scn:1: not a radius: '-1' (0 to 32 pixels)"},
        {"scene hotspot 45C hot", "t.scn:1: unexpected 'hot'"},
        {"sensor absent", "t.scn:1: expected fault, as in: sensor fault absent (not 'absent')"},
        {"sensor fault melt", "t.scn:1: unknown sensor fault 'melt' (absent, nack, hold-scl or none)"},
        {"sensor fault nack 0", "t.scn:1: not a byte number: '0'"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const front::ScenarioError& e) {
            // Compares only as much of the message as the table gives, so a row may stop early, as
            // the one for 400C does.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(message).size()), message);
        }
    }
}

TEST_F(SensorStepsTest, KeyTakesSceneCommandsAndWarmsOrCools) {
    // A plus or minus moves the spot by 5 C: 35 to 40, then back to 35. Blanks before the sign and
    // capitals in a command make no difference.
    EXPECT_EQ(key('t').act("+"), "ambient 25C, hot spot 40C at 12,16 radius 4");
    EXPECT_EQ(key('t').act(" -"), "ambient 25C, hot spot 35C at 12,16 radius 4");
    EXPECT_EQ(key('t').act("Ambient 20C"), "ambient 20C, hot spot 35C at 12,16 radius 4");
    EXPECT_EQ(key('t').act("hotspot 1,2 60C"), "ambient 20C, hot spot 60C at 1,2 radius 4");
    // A refused command returns its complaint in place of the scene's description and does not
    // throw.
    EXPECT_EQ(key('t').act("hotspot 1,2 60C extra").substr(0, 18), "unexpected 'extra'");
    EXPECT_EQ(key('t').act("warmer"),
              "unknown scene part 'warmer' (ambient or hotspot); e.g. ambient 20C, hotspot 12,16 45C, +");
    EXPECT_EQ(sensor().scene().hotspot.celsius, 60) << "a refused command changes nothing";
}

TEST_F(SensorStepsTest, StatusLineAndState) {
    EXPECT_EQ(sensor().status(false), "") << "not on the line before I2C3 has its pins";
    // Bit 3 is port D. The clock has to be on and settled before the port's registers are written.
    board.bus.write(SYSCTL_BASE + RCGCGPIO, 1u << 3);
    board.clock.advanceByCycles(SysCtl::kSettleCycles);
    // Three settings hand PD0 to I2C3: the alternate function is switched on, I2C3SCL is chosen
    // for it, and the pin is enabled as a digital one.
    board.bus.write(GPIO_PORTD_BASE + GPIOAFSEL, 0x01);
    board.bus.write(GPIO_PORTD_BASE + GPIOPCTL, GPIOPCTL_PMC(0, GPIOPCTL_PD0_I2C3SCL));
    board.bus.write(GPIO_PORTD_BASE + GPIODEN, 0x01);
    // SCL alone is enough for the sensor to appear here; PD1 has not been configured.
    EXPECT_EQ(sensor().status(false), "IR 25C spot 35C");
    sensor().setFaults({.nackByte = 2});
    EXPECT_EQ(sensor().status(false), "IR 25C spot 35C (nack 2)");
    json::Object state;
    sensor().writeState(state);
    // No measurement is counted, as only the few settling cycles have passed since the start, and
    // the control register still holds its power-on value.
    EXPECT_EQ(state.str(),
              R"({"sensor":{"address":"0x0033","scene":{"ambient_celsius":25,"hotspot":{"row":12,"column":16,)"
              R"("celsius":35,"radius":4}},"control":"0x1901","status":"0x0000","measurements":0,"fault":"nack 2"}})");
    sensor().setFaults({});
}

}  // namespace
}  // namespace sim
