// The scenario line format: every step form, comments, and errors reported as file:line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "sim/frontends/duration.h"
#include "sim/frontends/scenario.h"

namespace sim::front {
namespace {

using Kind = Step::Kind;

std::uint64_t picoseconds(const char* text) { return parseExactDuration(text).picoseconds; }

TEST(ScenarioParse, EveryStepForm) {
    const Scenario s = parseScenario(R"(# a whole-line comment

wait 250ms
type "color red\r"   # a trailing comment
TYPE "say \"hi\" # not a comment"
press SW1
release sw1
press sw2 for 200ms
press key 5 for 100ms
press key "#"
release key *
expect led green
expect led off within 2s
expect console "Enter\n\r" within 1s
expect display "1004"
)",
                                     "t.scn");
    ASSERT_EQ(s.steps.size(), 13u);
    const auto& st = s.steps;
    EXPECT_EQ(st[0].kind, Kind::Wait);
    EXPECT_EQ(st[0].duration.picoseconds, picoseconds("250ms"));
    EXPECT_EQ(st[0].duration.text, "250ms");
    EXPECT_EQ(st[0].line, 3);
    EXPECT_EQ(st[1].kind, Kind::Type);
    EXPECT_EQ(st[1].text, "color red\r");
    EXPECT_EQ(st[2].text, "say \"hi\" # not a comment");
    EXPECT_EQ(st[3].kind, Kind::Press);
    EXPECT_EQ(st[3].value, 1);
    EXPECT_EQ(st[3].duration.picoseconds, 0u);
    EXPECT_EQ(st[4].kind, Kind::Release);
    EXPECT_EQ(st[4].value, 1);
    EXPECT_EQ(st[5].value, 2);
    EXPECT_EQ(st[5].duration.picoseconds, picoseconds("200ms"));
    EXPECT_EQ(st[6].kind, Kind::PressKey);
    EXPECT_EQ(st[6].text, "5");
    EXPECT_EQ(st[6].duration.picoseconds, picoseconds("100ms"));
    EXPECT_EQ(st[7].kind, Kind::PressKey);
    EXPECT_EQ(st[7].text, "#");
    EXPECT_EQ(st[8].kind, Kind::ReleaseKey);
    EXPECT_EQ(st[8].text, "*");
    EXPECT_EQ(st[9].kind, Kind::ExpectLed);
    EXPECT_EQ(st[9].value, 1);
    EXPECT_FALSE(st[9].within);
    EXPECT_EQ(st[10].value, 0);
    ASSERT_TRUE(st[10].within);
    EXPECT_EQ(st[10].within->picoseconds, picoseconds("2s"));
    EXPECT_EQ(st[10].within->text, "2s");
    EXPECT_EQ(st[11].kind, Kind::ExpectConsole);
    EXPECT_EQ(st[11].text, "Enter\n\r");
    EXPECT_EQ(st[12].kind, Kind::ExpectDisplay);
    EXPECT_EQ(st[12].text, "1004");
    EXPECT_EQ(st[12].line, 15);
}

TEST(ScenarioParse, ErrorsNameFileLineAndProblem) {
    const struct {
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
        {"press SW3", "t.scn:1: unknown switch 'sw3'"},
        {"release sw1 for 1s", "t.scn:1: unexpected 'for'"},
        {"press sw1 for 0ms", "t.scn:1: a press lasts at least one cycle"},
        {"press key 5 for 1ns", "t.scn:1: bad duration '1ns': shorter than half a cycle"},
        {"wait 31ns", "t.scn:1: bad duration '31ns': shorter than half a cycle"},
        {"press key", "t.scn:1: expected a key name"},
        {"expect led purple", "t.scn:1: unknown LED colour 'purple'"},
        {"expect led green within", "t.scn:1: expected a duration"},
        {"expect console hello", "t.scn:1: expected the console text in double quotes"},
        {"expect smoke", "t.scn:1: cannot expect 'smoke'"},
        {"", "t.scn: the scenario has no steps"},
        {"\xEF\xBB\xBF", "t.scn: the scenario has no steps"},
        // The user's text in a message: control bytes, a NUL and bad UTF-8 escaped, long words cut.
        {"ju\x1b[2Jmp 3s", "t.scn:1: unknown step 'ju\\x1b[2jmp'"},  // steps are read in lower case
        {std::string("wait\0 1s", 8), "t.scn:1: unknown step 'wait\\x00'"},
        {"expect led gr\xff"
         "en",
         "t.scn:1: unknown LED colour 'gr\\xffen'"},
        {"expect led aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "t.scn:1: unknown LED colour 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026'"},
        {"\xEF\xBB\xBFwait 1s\n\xEF\xBB\xBFwait 1s", "t.scn:2: unknown step '\\ufeffwait'"},
        {"# comments only\n\n   # and blank lines\n", "t.scn: the scenario has no steps"},
    };
    for (const auto& c : cases) {
        try {
            parseScenario(c.text, "t.scn");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST(ScenarioParse, FilesThatCannotBeRead) {
    const std::string directory = ::testing::TempDir();
    const std::string large = directory + "scenario-large-" + std::to_string(::getpid()) + ".scn";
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
            loadScenario(c.path);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
    std::filesystem::remove(large);
}

TEST(ScenarioParse, AByteOrderMarkStartsAFile) {
    const Scenario s = parseScenario("\xEF\xBB\xBFwait 1.5us\nwait 0.0000625ms\n", "t.scn");
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].duration.picoseconds, 1'500'000u);
    EXPECT_EQ(s.steps[1].duration.picoseconds, 62'500u);
}

}  // namespace
}  // namespace sim::front
