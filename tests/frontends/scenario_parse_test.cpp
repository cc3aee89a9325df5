// The scenario line format: every step form, comments, and errors reported as file:line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "sim/board/board.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/frontends/duration.h"
#include "sim/frontends/scenario.h"

namespace sim::front {
namespace {

using Kind = Step::Kind;

Time timeOf(const char* text) { return parseExactDuration(text).time; }

// Steps act on the devices of the board they were read for.
class ScenarioParse : public ::testing::Test {
protected:
    // The name t.scn is what the error messages begin with. The steps act on this fixture's board,
    // which outlives the scenario local to each test.
    Scenario parse(const std::string& text) { return parseScenario(text, "t.scn", board.devices()); }

    // GoogleTest builds a new fixture for each test, so every test starts with an untouched board.
    Board board;
};

TEST_F(ScenarioParse, EveryStepForm) {
    const Scenario s = parse(R"(# a whole-line comment

wait 250ms
type "color red\r"   # a trailing comment
TYPE "say \"hi\" # not a comment"
press SW1
release sw1
press sw2 for 200ms
set PB0 low
float pb0
reset
expect led green
expect led off within 2s
expect console "Enter\n\r" within 1s
expect pin PF4 z
press key 5 for 100ms
press key "#"
release key *
expect display "1004"
)");
    // The test indexes up to 16 below, so a wrong count has to stop it here.
    ASSERT_EQ(s.steps.size(), 17u);
    const auto& st = s.steps;
    EXPECT_EQ(st[0].kind, Kind::Wait);
    EXPECT_EQ(st[0].duration.time, timeOf("250ms"));
    EXPECT_EQ(st[0].duration.text, "250ms");
    EXPECT_EQ(st[0].line, 3);

    auto& console = board.device<SerialConsole>("console");
    EXPECT_EQ(st[1].kind, Kind::Act);
    // Parsing touches no device; a step takes effect when its action is started. The board does
    // not run in this test, so both typed texts are still waiting and their lengths add up: 10 +
    // 24 bytes.
    st[1].action.start();
    st[2].action.start();
    EXPECT_EQ(console.pendingInput(), std::string("color red\rsay \"hi\" # not a comment").size());

    auto& sw1 = board.device<PushSwitch>("SW1");
    auto& sw2 = board.device<PushSwitch>("SW2");
    // Without "for" the duration is zero and the switch stays pressed until a release step.
    EXPECT_EQ(st[3].duration.time, Time{});
    st[3].action.start();
    EXPECT_TRUE(sw1.pressed());
    st[4].action.start();
    EXPECT_FALSE(sw1.pressed());
    EXPECT_FALSE(st[4].action.end) << "a release is not held";
    EXPECT_EQ(st[5].duration.time, timeOf("200ms"));
    st[5].action.start();
    EXPECT_TRUE(sw2.pressed());
    // A press with a duration has a second half: end() lets the switch go, and whoever runs the
    // step has to call it once the time is over.
    st[5].action.end();
    EXPECT_FALSE(sw2.pressed());

    st[6].action.start();
    EXPECT_EQ(board.net({'B', 0}).level(), Level::Low);
    st[7].action.start();
    EXPECT_EQ(board.net({'B', 0}).level(), Level::Floating);
    EXPECT_EQ(st[8].kind, Kind::Reset);

    EXPECT_EQ(st[9].kind, Kind::Expect);
    EXPECT_FALSE(st[9].within);
    EXPECT_EQ(st[9].expectation.expected, "the LED green");
    // watch() returns a check and the second pair of parentheses runs it, so the result reflects
    // the board at that moment.
    EXPECT_FALSE(st[9].expectation.watch()()) << "the LED is off";
    EXPECT_TRUE(st[10].expectation.watch()());
    ASSERT_TRUE(st[10].within);
    EXPECT_EQ(st[10].within->time, timeOf("2s"));
    EXPECT_EQ(st[10].within->text, "2s");
    // Console text is escaped again for messages, which keeps a line feed or carriage return from
    // breaking the output.
    EXPECT_EQ(st[11].expectation.expected, "console text \"Enter\\n\\r\"");
    EXPECT_TRUE(st[12].expectation.watch()()) << "nobody drives PF4";
    EXPECT_EQ(st[12].line, 15);

    auto& keypad = board.device<Keypad>("keypad");
    EXPECT_EQ(st[13].duration.time, timeOf("100ms"));
    st[13].action.start();
    st[14].action.start();
    // Two keys are held at once here, and ending the press of 5 must leave # down.
    EXPECT_EQ(keypad.pressedKeys(), "5 #");
    st[13].action.end();
    EXPECT_EQ(keypad.pressedKeys(), "#");
    EXPECT_FALSE(keypad.pressed("*"));
    EXPECT_EQ(st[16].expectation.expected, "the display \"1004\"");
    EXPECT_FALSE(st[16].expectation.watch()()) << "the display is dark";
}

TEST_F(ScenarioParse, ErrorsNameFileLineAndProblem) {
    const struct {
        // A std::string can hold the NUL in "wait\0 1s", given its length of 8. Some literals are
        // split in two because a hex escape takes every hex digit after it: \xffen would read the
        // e as part of the number.
        std::string text;
        std::string message;
    } cases[] = {
        {"jump 3s", "t.scn:1: unknown step 'jump'"},
        {"\n\nwait", "t.scn:3: expected a duration"},
        {"wait 3", "t.scn:1: bad duration '3'"},
        {"wait 1s 2s", "t.scn:1: unexpected '2s'"},
        {"type hello", "t.scn:1: expected the text to type in double quotes"},
        {"type \"open", "t.scn:1: the quoted text has no closing quote"},
        {"type \"\\q\"", "t.scn:1: unknown escape \\q"},
        {"type \"ab\\x\"", "t.scn:1: \\x needs two hex digits"},
        {"type \"ab\\x4\"", "t.scn:1: \\x needs two hex digits"},
        {"type \"ab\\\"", "t.scn:1: the quoted text has no closing quote"},
        {"press SW3",
         "t.scn:1: cannot press 'SW3': nothing of that name on this board"},  // the user's words as written
        {"release sw1 for 1s", "t.scn:1: unexpected 'for'"},
        {"set PB0 sideways", "t.scn:1: cannot set a pin 'sideways' (low or high)"},
        {"set PG0 low", "t.scn:1: unknown pin 'PG0' (PA0 to PF7)"},
        {"expect led Purple", "t.scn:1: unknown LED colour 'Purple'"},
        {"wait 10 s",
         "t.scn:1: bad duration '10': expected a number and a unit (s, ms, us or ns), e.g. 250ms "
         "(write the number and its unit together: 10s)"},
        {"expect display \"12\"", "t.scn:1: the display shows 4 characters, each a digit, a space for a dark one"},
        {"expect display \"12345\"", "t.scn:1: the display shows 4 characters"},
        {"float", "t.scn:1: expected a pin such as PB0"},
        {"expect pin PB0 maybe", "t.scn:1: unknown pin level 'maybe' (high, low or z)"},
        {"reset now", "t.scn:1: unexpected 'now'"},
        {"press sw1 for 0ms", "t.scn:1: a press cannot last 0s"},
        {"wait 0.0001ns", "t.scn:1: bad duration '0.0001ns': finer than a picosecond"},
        {"press key Z", "t.scn:1: no key 'Z' on the keypad (0-9, A-D, * and #)"},
        {"press key", "t.scn:1: expected a key name"},
        {"expect display 0000", "t.scn:1: expected the display digits in double quotes"},
        {"expect led purple", "t.scn:1: unknown LED colour 'purple'"},
        {"expect led green within", "t.scn:1: expected a duration"},
        {"expect console hello", "t.scn:1: expected the console text in double quotes"},
        {"expect smoke", "t.scn:1: cannot expect 'smoke'"},
        {"", "t.scn: the scenario has no steps"},
        {"\xEF\xBB\xBF", "t.scn: the scenario has no steps"},
        // The user's text in a message: control bytes, a NUL and bad UTF-8 escaped, long words cut.
        {"ju\x1b[2Jmp 3s", "t.scn:1: unknown step 'ju\\x1b[2Jmp'"},
        {std::string("wait\0 1s", 8), "t.scn:1: unknown step 'wait\\x00'"},
        {"expect led gr\xff"
         "en",
         "t.scn:1: unknown LED colour 'gr\\xffen'"},
        {"expect led aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "t.scn:1: unknown LED colour 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026'"},
        {"\xEF\xBB\xBFwait 1s\n\xEF\xBB\xBFwait 1s", "t.scn:2: unknown step '\\ufeffwait'"},
        {"wait\xC2\xA0"
         "1s",
         "t.scn:1: unknown step 'wait\\u00a01s'"},  // a no-break space is no separator
        {"# comments only\n\n   # and blank lines\n", "t.scn: the scenario has no steps"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& e) {
            // Only the beginning is compared, so the table may leave out the tail of a long
            // message.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST_F(ScenarioParse, FilesThatCannotBeRead) {
    const std::string directory = ::testing::TempDir();
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string large = directory + "scenario-large-" + std::to_string(::getpid()) + ".scn";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // loadScenario opens it. It is one byte over the limit: 1048576 + 1.
    std::ofstream(large) << std::string(kLargestScenario + 1, '#');
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent/x.scn", "/nonexistent/x.scn: cannot open the scenario file"},
        {directory, directory + ": a directory, not a regular file"},
        {large, large + ": 1048577 bytes, larger than any scenario file (at most 1048576)"},
    };
    for (const auto& c : cases) {
        try {
            loadScenario(c.path, board.devices());
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
    // The checks in the loop do not return on failure, so a failed comparison still gets to this
    // removal.
    std::filesystem::remove(large);
}

TEST_F(ScenarioParse, AByteOrderMarkStartsAFile) {
    const Scenario s = parse("\xEF\xBB\xBFwait 1.5us\nwait 0.0000625ms\n");
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].duration.time, picoseconds(1'500'000));
    // Many decimals of a large unit stay exact: 0.0000625 ms is 62.5 ns, or 62'500 ps.
    EXPECT_EQ(s.steps[1].duration.time, picoseconds(62'500));
}

}  // namespace
}  // namespace sim::front
