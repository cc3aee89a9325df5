// What the user hands boardsim: durations, escapes, the command line and the prefix-key commands.
#include <gtest/gtest.h>

#include <variant>

#include "sim/frontends/duration.h"
#include "sim/frontends/escapes.h"
#include "sim/frontends/key_commands.h"
#include "sim/frontends/options.h"

namespace sim::front {
namespace {

TEST(Duration, ParsesNumberAndUnit) {
    const struct {
        const char* text;
        Cycles cycles;
    } cases[] = {
        {"3s", 48'000'000}, {"2.5s", 40'000'000}, {"250ms", 4'000'000}, {"0.5ms", 8'000},
        {"10us", 160},      {"1000ns", 16},       {"31ns", 0},          {"32ns", 1},  // rounded to whole cycles
        {"0s", 0},          {"1.ms", 16'000},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDuration(c.text), c.cycles) << c.text;
}

TEST(Duration, RejectsWhatIsNotADuration) {
    for (const char* text :
         {"", "3", "s", "ms", "3 s", "-1s", "+1s", "1e3ms", "abc", "3sec", "1.2.3s", "1e300s", "0x10ms",
          "infs", "nanms"}) {
        try {
            parseDuration(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(Duration, FormatsInTheLargestExactUnit) {
    EXPECT_EQ(formatDuration(48'000'000), "3s");
    EXPECT_EQ(formatDuration(8'000'000), "500ms");
    EXPECT_EQ(formatDuration(160), "10us");
    EXPECT_EQ(formatDuration(7), "7 cycles");
    EXPECT_EQ(parseDuration(formatDuration(milliseconds(1250))), milliseconds(1250));
}

TEST(Escapes, ResolvesEachEscape) {
    EXPECT_EQ(unescape(R"(color red\r)"), "color red\r");
    EXPECT_EQ(unescape(R"(\n\t\\\")"), "\n\t\\\"");
    EXPECT_EQ(unescape(R"(\x41\x1b\xff)"), "A\x1b\xff");
    EXPECT_EQ(unescape(R"(\x00)"), std::string(1, '\0'));
    EXPECT_EQ(unescape("plain"), "plain");
}

TEST(Escapes, RejectsBadEscapes) {
    for (const char* text : {R"(\q)", R"(\x4)", R"(\xg1)", R"(\x)", "trailing\\"})
        EXPECT_THROW(unescape(text), std::invalid_argument) << text;
}

TEST(Options, BatchAndInteractiveForms) {
    const Options batch = parseOptions({"--for", "3s", "--state", "--type", R"(ab\r)", "--vcd=pins.vcd", "app.elf"});
    EXPECT_EQ(batch.image, "app.elf");
    EXPECT_EQ(batch.runFor, parseDuration("3s"));
    EXPECT_TRUE(batch.state);
    EXPECT_EQ(batch.typed, "ab\r");
    EXPECT_EQ(batch.vcd, "pins.vcd");
    EXPECT_TRUE(batch.batch());

    const Options interactive = parseOptions({"app.elf", "--speed", "2.5", "--fast"});
    EXPECT_FALSE(interactive.batch());
    EXPECT_DOUBLE_EQ(interactive.speed, 2.5);
    EXPECT_TRUE(interactive.fast);

    EXPECT_EQ(parseOptions({"--script", "s.scn", "a.elf"}).script, "s.scn");
    EXPECT_EQ(parseOptions({"--type", "a", "--type", "b", "x.elf"}).typed, "ab");
    EXPECT_TRUE(parseOptions({"--help"}).help);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus", "a.elf"}, "unknown option --bogus"},
        {{"--for", "3", "a.elf"}, "bad duration '3'"},
        {{"--for", "soon", "a.elf"}, "bad duration 'soon'"},
        {{"a.elf", "--for"}, "option --for needs a value"},
        {{"--speed", "0", "a.elf"}, "bad speed '0'"},
        {{"--speed", "1e-300", "a.elf"}, "bad speed '1e-300'"},
        {{"--speed", "inf", "a.elf"}, "bad speed 'inf'"},
        {{"--type", R"(\q)", "a.elf"}, "unknown escape \\q"},
        {{"--state=yes", "a.elf"}, "option --state takes no value"},
        {{"a.elf", "b.elf"}, "more than one image given"},
        {{"--for", "1s"}, "no image given"},
        {{"--state", "a.elf"}, "--state needs a batch run"},
    };
    for (const auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted " << c.args.front();
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(KeyCommands, PrefixKeySelectsSimulatorCommands) {
    KeyCommands keys;
    const auto typed = [](const Command& c) { return std::get<TypeBytes>(c).bytes; };
    EXPECT_EQ(typed(keys.feed('a')), "a");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed(kPrefixKey)));
    EXPECT_EQ(std::get<ToggleSwitch>(keys.feed('1')).number, 1);
    keys.feed(kPrefixKey);
    EXPECT_EQ(std::get<ToggleSwitch>(keys.feed('2')).number, 2);
    keys.feed(kPrefixKey);
    EXPECT_EQ(typed(keys.feed(kPrefixKey)), std::string(1, kPrefixKey));
    EXPECT_EQ(typed(keys.feed('1')), "1");  // back to typing after a command
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(keys.feed('k')));
    EXPECT_EQ(std::get<PressKeypadKey>(keys.feed('5')).key, "5");
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(keys.feed('x')));
    keys.feed(kPrefixKey);
    EXPECT_TRUE(std::holds_alternative<Quit>(keys.feed('q')));
}

}  // namespace
}  // namespace sim::front
