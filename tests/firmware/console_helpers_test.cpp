// thermal's console helpers on the host: the UART0 set-up, five-digit numbers, two-decimal text
// and framed lines, as the bytes written to UARTDR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/host/host_board.h"
#include "thermal/sensorbus/console.h"

namespace {

using sim::RegisterAccess;

class ConsoleHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) {
            if (a.write && a.address == UART0_BASE + UARTDR) sent.push_back(static_cast<char>(a.value));
        });
        InitConsole();
    }

    sim::HostBoard host;
    sim::Subscription watch;
    std::string sent;
};

TEST_F(ConsoleHelpersTest, InitConsoleSetsUart0To115200Baud8N1OnPa0AndPa1AndSendsNothing) {
    EXPECT_EQ(reg::read(UART0_BASE + UARTIBRD), 8u);
    EXPECT_EQ(reg::read(UART0_BASE + UARTFBRD), 44u);
    EXPECT_EQ(reg::read(UART0_BASE + UARTLCRH), UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    EXPECT_NE(reg::read(UART0_BASE + UARTCTL) & UARTCTL_UARTEN, 0u);
    EXPECT_TRUE(host.board.muxedTo(sim::PinId{'A', 0}, GPIOPCTL_PA0_U0RX));
    EXPECT_TRUE(host.board.muxedTo(sim::PinId{'A', 1}, GPIOPCTL_PA1_U0TX));
    EXPECT_EQ(sent, "");
}

// The driver-library calls in their order: the UART's clock, then Port A's, PA0 and PA1 to the
// UART, the pins made digital, and only then the baud rate.
TEST(InitConsoleTest, EnablesClocksThenPinsThenTheLine) {
    sim::HostBoard host;
    const std::pair<std::uint32_t, const char*> watched[] = {
        {SYSCTL_BASE + RCGCUART, "RCGCUART"},     {SYSCTL_BASE + RCGCGPIO, "RCGCGPIO"},
        {GPIO_PORTA_BASE + GPIOPCTL, "GPIOPCTL"}, {GPIO_PORTA_BASE + GPIODEN, "GPIODEN"},
        {UART0_BASE + UARTIBRD, "UARTIBRD"},
    };
    std::vector<std::string> writes;
    const sim::Subscription watch = host.registerAccessed.subscribe([&](const RegisterAccess& a) {
        for (const auto& [address, name] : watched)
            if (a.write && a.address == address) writes.push_back(name);
    });
    InitConsole();
    EXPECT_EQ(writes,
              (std::vector<std::string>{"RCGCUART", "RCGCGPIO", "GPIOPCTL", "GPIOPCTL", "GPIODEN", "UARTIBRD"}));
}

TEST_F(ConsoleHelpersTest, UartWriteSendsFiveDigitsWithLeadingZeros) {
    struct Case {
        int value;  // passed as it stands: a wider integer hands over its low 16 bits
        const char* text;
    };
    const Case cases[] = {{0, "00000"},     {7, "00007"},     {12345, "12345"},
                          {65535, "65535"}, {65536, "00000"}, {65539, "00003"}};
    for (const Case& c : cases) {
        sent.clear();
        uart_write(c.value);
        EXPECT_EQ(sent, c.text) << c.value;
    }
}

TEST(FloatToStringTest, GivesTheIntegerPartAndTwoTruncatedDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.00"},
        {0.5f, "0.50"},
        {7.0f, "7.00"},
        {3.14159f, "3.14"},
        {100.5f, "100.50"},
        {99.99f, "99.98"},  // the single-precision value lies just below
        {1.15f, "1.14"},
        // Each step of the decimals rounds to single precision: exact arithmetic on these
        // values would give 0.14 and 0.10.
        {0.14f, "0.13"},
        {0.11f, "0.11"},
        {2147483520.0f, "2147483520.00"},  // the largest float below 2^31: ten digits
        {-3.14159f, "-3.14"},
        {-0.5f, "-0.50"},
        {-999999936.0f, "-999999936.00"},  // the longest negative text
        // Beyond what 14 bytes hold the integer part saturates.
        {2147483648.0f, "2147483647.00"},
        {3e38f, "2147483647.00"},
        {-1e9f, "-999999999.00"},
        {-std::numeric_limits<float>::infinity(), "-999999999.00"},
        {std::numeric_limits<float>::quiet_NaN(), "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char str[20];
        std::memset(str, '#', sizeof str);
        float_to_string(c.value, str);
        EXPECT_STREQ(str, c.text);
        for (std::size_t i = 14; i < sizeof str; ++i) EXPECT_EQ(str[i], '#') << "byte " << i << " written";
    }
}

TEST_F(ConsoleHelpersTest, UartPrintFramesTheTextWithLineFeedsAndACarriageReturn) {
    uartPrint("");
    EXPECT_EQ(sent, "\n\n\r");
    sent.clear();
    uartPrint("Ta 25.00");
    EXPECT_EQ(sent, "\nTa 25.00\n\r");
}

}  // namespace
