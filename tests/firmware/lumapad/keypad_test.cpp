// lumapad's keypad on the host, with a fake matrix on Ports C and E: scanning and decoding, and the
// pause and stop/start commands of keys 1 and 2.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "board/regs/gpio.h"
#include "ledconsole/led_port.h"
#include "tests/firmware/lumapad/lumapad_host.h"

namespace {

using firmware_test::LumapadTest;

class KeypadTest : public LumapadTest {};

TEST_F(KeypadTest, EveryKeyDecodesToItsNumber) {
    EXPECT_EQ(portLevels('C') & 0xF0, 0xF0) << "columns pulled up with no key down";
    EXPECT_EQ(portLevels('E') & 0x0F, 0x00) << "all rows low after set-up";
    for (int k = 1; k <= 16; ++k) {
        keypad.press(k);
        EXPECT_EQ(isKeyPressed(), 1) << k;
        EXPECT_EQ(readkey(), k);
        // The deciding row stays selected.
        EXPECT_EQ(portLevels('E') & 0x0F, ~(1u << ((k - 1) / 4)) & 0x0F) << k;
        keypad.release(k);
        EXPECT_EQ(isKeyPressed(), 0) << k;
    }
}

TEST_F(KeypadTest, ScanWithoutAKeyTakesFourMillisecondsAndLeavesRowThreeSelected) {
    const std::uint64_t before = host().busyWaitMilliseconds();
    EXPECT_EQ(readkey(), 0);
    EXPECT_EQ(host().busyWaitMilliseconds() - before, 4u);
    EXPECT_EQ(portLevels('E') & 0x0F, 0x07);
    EXPECT_EQ(num, 0xF0);
    EXPECT_EQ(isKeyPressed(), 0);
    EXPECT_EQ(portLevels('E') & 0x0F, 0x00) << "isKeyPressed drives every row low first";
}

TEST_F(KeypadTest, TwoKeysInOneRowAreNotDecodedButAnotherRowIs) {
    const struct {
        std::vector<int> keys;
        int decoded;
        int columnCode;
    } cases[] = {
        {{1, 2}, 0, 0xF0},     // the first row shows two low columns, the others none
        {{1, 2, 7}, 7, 0xB0},  // row 0 is skipped, row 1 decides
        {{5, 9}, 5, 0xE0},     // the lower row decides
        {{16}, 16, 0x70},
    };
    for (const auto& c : cases) {
        for (const int k : c.keys) keypad.press(k);
        EXPECT_EQ(readkey(), c.decoded);
        EXPECT_EQ(num, c.columnCode);
        for (const int k : c.keys) keypad.release(k);
    }
}

class KeypadCommandTest : public LumapadTest {
protected:
    // A key pressed and released before keypad_blink waits for the release; nothing when 0.
    void click(int k) {
        if (k != 0) {
            keypad.press(k);
            host().afterPortReads(host().board.gpio('C'), 3, [this, k] { keypad.release(k); });
        }
        keypad_blink();
    }
};

TEST_F(KeypadCommandTest, KeyOneTogglesPauseUnlessStopped) {
    color = 4;
    lumapad::readValue = 0x0A | 0x11;  // yellow lit, both switch inputs high
    click(1);
    EXPECT_EQ(lumapad::pause, 1);
    EXPECT_EQ(console.ledColour(), 5) << "paused: the latched pattern relit at once";
    click(1);
    EXPECT_EQ(lumapad::pause, 0);
    lumapad::stop = 1;
    click(1);
    EXPECT_EQ(lumapad::pause, 0);
}

TEST_F(KeypadCommandTest, KeyTwoStepsThroughStopAndStart) {
    const struct {
        int s;
        int pause;
        int stop;
        int key;
        int sAfter;
        int stopAfter;
        int colourAfter;
        int countAfter;
    } cases[] = {
        {0, 0, 0, 2, 1, 1, 0, 0},  // stop
        {1, 0, 1, 2, 0, 0, 1, 1},  // start, s back to idle
        {2, 0, 1, 2, 1, 1, 0, 0},  // stop
        {1, 0, 0, 5, 1, 1, 0, 0},  // another key: the stop applied again
        {2, 0, 1, 3, 0, 0, 1, 1},  // another key: the start happens
        {2, 1, 0, 3, 2, 0, 4, 9},  // paused: no start, s stays 2
        {0, 0, 0, 3, 0, 0, 4, 9},  // idle: nothing
    };
    for (const auto& c : cases) {
        s = c.s;
        lumapad::pause = c.pause;
        lumapad::stop = c.stop;
        color = 4;
        lumapad::count = 9;
        delay = 30;
        lumapad::readValue = 0x02;
        writeLed(0x02);
        click(c.key);
        EXPECT_EQ(s, c.sAfter) << "s " << c.s << ", key " << c.key;
        EXPECT_EQ(lumapad::stop, c.stopAfter) << "s " << c.s << ", key " << c.key;
        EXPECT_EQ(color, c.colourAfter) << "s " << c.s << ", key " << c.key;
        EXPECT_EQ(lumapad::count, c.countAfter) << "s " << c.s << ", key " << c.key;
        EXPECT_EQ(console.ledColour(), c.stopAfter ? 0 : 4) << "stopped: darkened at once";
        if (c.countAfter == 1) {
            EXPECT_EQ(delay, 1000);
        }
    }
}

TEST_F(KeypadCommandTest, WithNoKeyDownThePreviousKeyActsAgain) {
    color = 4;
    click(1);
    EXPECT_EQ(lumapad::pause, 1);
    click(0);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(lumapad::pause, 0);
}

TEST_F(KeypadCommandTest, TwoKeysOfOneRowDecodeAsNoKey) {
    key = 1;
    keypad.press(1);
    keypad.press(2);
    host().afterPortReads(host().board.gpio('C'), 3, [this] {
        keypad.release(1);
        keypad.release(2);
    });
    keypad_blink();
    EXPECT_EQ(key, 0);
    EXPECT_EQ(lumapad::pause, 0);
}

TEST_F(KeypadCommandTest, KeyIsReadThenWaitedOutWithTheDisplayRefreshedUntilRelease) {
    keypad.press(1);
    const std::uint64_t start = host().busyWaitMilliseconds();
    std::optional<std::uint64_t> firstRefresh;  // busy-wait milliseconds from the start
    const sim::Subscription watch = host().registerAccessed.subscribe([&](const sim::RegisterAccess& a) {
        if (a.write && a.address == GPIO_PORTA_BASE + GPIODATA_ALL && !firstRefresh)
            firstRefresh = host().busyWaitMilliseconds() - start;
    });
    // Released after the 100 ms wait and three refreshes.
    host().stopWhen([this, start] { return host().busyWaitMilliseconds() - start >= 124; }, "held");
    const auto stopped = host().run([this] { keypad_blink(); });
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(firstRefresh);
    EXPECT_EQ(*firstRefresh, 100u) << "the 100 ms after the key was read pass without a refresh";
    EXPECT_EQ(key, 1);
    EXPECT_EQ(lumapad::pause, 0) << "a held key acts only after its release";
    keypad.release(1);
    keypad_blink();  // key 1 again, as no key is down now
    EXPECT_EQ(lumapad::pause, 1);
}

}  // namespace
