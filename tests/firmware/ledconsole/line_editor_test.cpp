// The shared line editor on the host: echo and storage up to the limit, backspace, normalisation
// and the dispatch of each received byte. enter() is this test's stand-in, recording the lines
// handed to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledconsole/line_editor.h"
#include "tests/firmware/console_host.h"

namespace {

std::vector<std::string> enteredLines;

}  // namespace

void enter() {
    enteredLines.emplace_back(console_cmd_buffer);
    emptycmdbuf();
}

namespace {

class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        emptycmdbuf();
        enteredLines.clear();
        console.takeSent();
    }

    // Each byte through the editor as a main loop hands it on, one arriving after the other.
    void type(std::string_view bytes) {
        for (const char c : bytes) {
            console.arrive({&c, 1});
            ASSERT_TRUE(consoleCharWaiting());
            receiveConsoleChar();
        }
        EXPECT_FALSE(consoleCharWaiting());
    }

    firmware_test::ConsoleHost console;
};

TEST_F(LineEditorTest, StoresAndEchoesUpToTheLimitThenDrops) {
    const std::string full(kLineLimit, 'a');
    type(full);
    EXPECT_EQ(console.takeSent(), full);
    type("b");  // the 30th: neither echoed nor stored
    EXPECT_EQ(console.takeSent(), "");
    EXPECT_EQ(in, kLineLimit);
    EXPECT_EQ(std::string(console_cmd_buffer), full);
    EXPECT_EQ(console_cmd_buffer[kLineLimit], '\0');

    type("\bc");  // after one backspace, one more fits
    EXPECT_EQ(console.takeSent(), "\b \bc");
    EXPECT_EQ(std::string(console_cmd_buffer), std::string(kLineLimit - 1, 'a') + "c");
}

TEST_F(LineEditorTest, BackspaceErasesOneCharacterAndIgnoresAnEmptyLine) {
    type("\b");
    EXPECT_EQ(console.takeSent(), "");
    EXPECT_EQ(in, 0);
    type("x\b");
    EXPECT_EQ(console.takeSent(), "x\b \b");
    EXPECT_EQ(in, 0);
    EXPECT_EQ(console_cmd_buffer[0], '\0');
}

TEST_F(LineEditorTest, EveryByteButCarriageReturnAndBackspaceIsACharacter) {
    const std::string bytes = "\x7f\n\t\x1b\xff\x80";
    type(bytes);
    EXPECT_EQ(console.takeSent(), bytes);
    EXPECT_EQ(std::string(console_cmd_buffer), bytes);
    EXPECT_TRUE(enteredLines.empty());
}

TEST_F(LineEditorTest, CarriageReturnHandsTheLineOnAndAFollowingLineFeedStartsTheNext) {
    type("color red\r\nblink 4\r");
    EXPECT_EQ(enteredLines, (std::vector<std::string>{"color red", "\nblink 4"}));
    EXPECT_EQ(console.takeSent(), "color red\nblink 4");  // the carriage returns are not echoed
}

TEST_F(LineEditorTest, NormalisationDropsWhiteSpaceAndLowersCapitals) {
    const struct {
        const char* typed;
        const char* normalised;
    } cases[] = {
        {"Color Red", "colorred"},
        {"c o l o r r e d", "colorred"},
        {"\tBLINK\v4\f\n", "blink4"},
        {"  ", ""},
        {"\x7f"
         "A",
         "\x7f"
         "a"},
        {"\xc9t\xe9", "\xc9t\xe9"},
        {"MiXeD_CaSe-1", "mixed_case-1"},
    };
    for (const auto& c : cases) {
        emptycmdbuf();
        type(c.typed);
        removewhitespace();
        EXPECT_EQ(std::string(temp), c.normalised) << c.typed;
        EXPECT_EQ(std::string(console_cmd_buffer), c.typed) << "the raw line stays";
    }
}

TEST_F(LineEditorTest, EmptyingClearsBothLinesTerminators) {
    type("Blink 2");
    removewhitespace();
    emptycmdbuf();
    EXPECT_EQ(in, 0);
    EXPECT_EQ(console_cmd_buffer[0], '\0');
    EXPECT_EQ(temp[0], '\0');
}

}  // namespace
