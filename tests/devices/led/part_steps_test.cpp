// The scenario steps of the parts a board file adds, as a scenario writes them: the LED's and
// the buzzer's expectations by their ids, and the mistakes refused.
#include <gtest/gtest.h>

#include <string>

#include "sim/board/board.h"
#include "sim/board/board_file.h"
#include "sim/frontends/scenario.h"

namespace sim {
namespace {

// Builds a board from an inline board file with three parts and parses scenario steps against its
// devices, which makes the part ids words of the step language. The tests take the parsed steps
// apart and call what they carry themselves, the watch of an expectation or the start of an
// action, so no scenario is run from end to end. Refused text is judged by the whole message of
// the exception it raises.
class PartStepsTest : public ::testing::Test {
protected:
    front::Scenario parse(const std::string& text) { return front::parseScenario(text, "t.scn", board.devices()); }

    Board board{parseBoardFile(R"({"parts": [
        {"id": "Lamp", "type": "led", "pins": {"signal": "PB5"}},
        {"id": "Buzz", "type": "piezo-buzzer", "pins": {"signal": "PB6"}},
        {"id": "Btn", "type": "push-button", "pins": {"contact": "PB4"}}]})",
                               "parts.json")};
};

// Ids match in either case, LAMP or lamp, but the description spells them as the board file does.
TEST_F(PartStepsTest, TheirExpectationsGoByTheirIds) {
    const struct {
        const char* step;
        bool holds;  // on a board whose lines nobody drives
        const char* expected;
    } cases[] = {
        {"expect LAMP off", true, "Lamp off"},
        {"expect lamp on", false, "Lamp on"},
        {"expect lamp brightness 0%..5%", true, "Lamp at a brightness of 0%..5%"},
        {"expect lamp brightness 40.5%..60%", false, "Lamp at a brightness of 40.5%..60%"},
        {"expect buzz silent", true, "Buzz silent"},
        {"expect buzz tone 2.5kHz", false, "Buzz sounding at 2.5kHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const front::Scenario s = parse(c.step);
        ASSERT_EQ(s.steps.size(), 1u);
        // The first call makes the watch, the second asks it for its verdict at once, with no
        // simulated time passing in between.
        EXPECT_EQ(s.steps[0].expectation.watch()(), c.holds);
        EXPECT_EQ(s.steps[0].expectation.expected, c.expected);
    }
    front::Scenario press = parse("press btn for 10ms");
    // Only the start is called, so the button is still held when its contact net is read.
    press.steps[0].action.start();
    EXPECT_EQ(board.net({'B', 4}).level(), Level::Low);
}

TEST_F(PartStepsTest, MistakesAreRefusedWithTheirLine) {
    const struct {
        const char* step;
        const char* message;
    } cases[] = {
        {"expect lamp bright", "t.scn:1: cannot expect Lamp 'bright' (on, off or brightness)"},
        {"expect lamp brightness 50%", "t.scn:1: a brightness is a range of percentages such as 40%..60%, not '50%'"},
        {"expect lamp brightness 60%..40%", "t.scn:1: the range 60%..40% runs backwards"},
        {"expect lamp brightness 0%..120%",
         "t.scn:1: a brightness is a range of percentages such as 40%..60%, not "
         "'120%'"},
        {"expect buzz tone 440", "t.scn:1: a frequency is a number and its unit, such as 440Hz or 2.5kHz, not '440'"},
        {"expect buzz loud", "t.scn:1: cannot expect Buzz 'loud' (tone or silent)"},
        {"expect led green", "t.scn:1: cannot expect 'led' (lamp, buzz or pin)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        try {
            parse(c.step);
            // Reached only if parsing did not throw. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const front::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace sim
