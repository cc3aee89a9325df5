// The polled UART library on the host: its register accesses as the board model sees them, the
// bytes it writes to UARTDR, and input typed into the receive FIFO one byte at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "inc/UART.h"
#include "sim/host/host_board.h"

namespace {

using sim::RegisterAccess;

constexpr std::uint32_t kUartData = UART0_BASE + UARTDR;
constexpr std::uint32_t kUartFlags = UART0_BASE + UARTFR;
// Register accesses a routine may make for each typed byte, and once more, before it counts as
// waiting for input that will not come: far more than any routine here needs.
constexpr std::uint64_t kWaitingPolls = 100'000;

class UartTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& access) { observe(access); });
    }

    // Runs a routine while `typed` arrives one byte whenever the receive FIFO is empty, as from a
    // person typing; fails the test when the routine is still waiting once all of it was read.
    template <typename Routine>
    void withInput(std::string_view input, Routine routine) {
        typed = input;
        next = 0;
        sent.clear();
        const std::uint64_t limit = host.registerAccesses() + kWaitingPolls * (input.size() + 1);
        host.stopWhen([this, limit] { return host.registerAccesses() > limit; }, "still waiting for input");
        const auto stopped = host.run(routine);
        host.clearStops();
        ASSERT_FALSE(stopped) << stopped->what();
        EXPECT_EQ(next, typed.size()) << "input left unread";
    }

    void observe(const RegisterAccess& access) {
        accesses.push_back(access);
        if (access.write && access.address == kUartData) sent.push_back(static_cast<char>(access.value & UARTDR_DATA));
        if (host.board.uart0.receiveCount() == 0 && next < typed.size())
            host.board.uart0.receive(static_cast<std::uint8_t>(typed[next++]));
    }

    sim::HostBoard host;
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
    std::string sent;  // bytes written to UARTDR, in order
    std::string typed;
    std::size_t next = 0;
};

class UartReadyTest : public UartTest {
protected:
    void SetUp() override {
        UartTest::SetUp();
        UART_Init();
        accesses.clear();
    }
};

// How one step of the set-up changes its register: a read-modify-write that sets or clears bits,
// a whole write, or the Port A pin-function update of PA0 and PA1 only.
enum class Op { Set, Clear, Write, PinFunctions };

struct Step {
    std::uint32_t address;
    Op op;
    std::uint32_t value;
};

const Step kInitSteps[] = {
    {SYSCTL_BASE + RCGC1, Op::Set, 0x01},           {SYSCTL_BASE + RCGC2, Op::Set, 0x01},
    {UART0_BASE + UARTCTL, Op::Clear, 0x01},  // UARTEN off before the divisors
    {UART0_BASE + UARTIBRD, Op::Write, 8},          {UART0_BASE + UARTFBRD, Op::Write, 43},
    {UART0_BASE + UARTLCRH, Op::Write, 0x70},  // after the divisors: they take effect with it
    {UART0_BASE + UARTCTL, Op::Set, 0x01},          {GPIO_PORTA_BASE + GPIOAFSEL, Op::Set, 0x03},
    {GPIO_PORTA_BASE + GPIODEN, Op::Set, 0x03},     {GPIO_PORTA_BASE + GPIOPCTL, Op::PinFunctions, 0x11},
    {GPIO_PORTA_BASE + GPIOAMSEL, Op::Clear, 0x03},
};

struct Preset {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;  // made before UART_Init
};

TEST_F(UartTest, InitMakesItsAccessesInOrderAndKeepsOtherBits) {
    const Preset presets[] = {
        {"from reset", {}},
        {"other bits set",
         {{SYSCTL_BASE + RCGC2, RCGC2_GPIOA | RCGC2_GPIOF},
          {GPIO_PORTA_BASE + GPIOAFSEL, 0x80},
          {GPIO_PORTA_BASE + GPIODEN, 0x40},
          {GPIO_PORTA_BASE + GPIOPCTL, 0x12345678},
          {GPIO_PORTA_BASE + GPIOAMSEL, 0x0F}}},
    };
    for (const Preset& preset : presets) {
        SCOPED_TRACE(preset.name);
        for (const auto& [address, value] : preset.writes) reg::write(address, value);
        accesses.clear();
        UART_Init();

        std::size_t n = 0;
        for (const Step& step : kInitSteps) {
            SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << step.address);
            ASSERT_LT(n, accesses.size());
            std::uint32_t expected = step.value;
            if (step.op != Op::Write) {
                const RegisterAccess& read = accesses[n++];
                EXPECT_EQ(read, (RegisterAccess{false, step.address, read.value}));
                if (step.op == Op::Set) expected = read.value | step.value;
                if (step.op == Op::Clear) expected = read.value & ~step.value;
                if (step.op == Op::PinFunctions) expected = (read.value & ~0xFFu) | step.value;
            }
            ASSERT_LT(n, accesses.size());
            EXPECT_EQ(accesses[n++], (RegisterAccess{true, step.address, expected}));
        }
        EXPECT_EQ(n, accesses.size()) << "no other access";
        EXPECT_TRUE(host.board.uart0.receiverEnabled());
        EXPECT_TRUE(host.board.uart0.transmitterEnabled());
        EXPECT_EQ(host.board.uart0.lineControl(), UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    }
    // What the second run left in the registers it was given other bits in.
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOPCTL), 0x12345611u);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAFSEL), 0x83u);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODEN), 0x43u);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAMSEL), 0x0Cu);
    EXPECT_EQ(reg::read(SYSCTL_BASE + RCGC2) & (RCGC2_GPIOA | RCGC2_GPIOF), RCGC2_GPIOA | RCGC2_GPIOF);
}

struct OutputCase {
    const char* name;
    void (*routine)();
    std::string_view sent;
};

TEST_F(UartReadyTest, OutputRoutinesSendTheirText) {
    const OutputCase cases[] = {
        {"UART_OutUDec(0)", [] { UART_OutUDec(0); }, "0"},
        {"UART_OutUDec(7)", [] { UART_OutUDec(7); }, "7"},
        {"UART_OutUDec(10)", [] { UART_OutUDec(10); }, "10"},
        {"UART_OutUDec(1000000000)", [] { UART_OutUDec(1000000000); }, "1000000000"},
        {"UART_OutUDec(4294967295)", [] { UART_OutUDec(4294967295u); }, "4294967295"},
        {"UART_OutUHex(0)", [] { UART_OutUHex(0); }, "0"},
        {"UART_OutUHex(9)", [] { UART_OutUHex(9); }, "9"},
        {"UART_OutUHex(10)", [] { UART_OutUHex(10); }, "A"},
        {"UART_OutUHex(16)", [] { UART_OutUHex(16); }, "10"},
        {"UART_OutUHex(255)", [] { UART_OutUHex(255); }, "FF"},
        {"UART_OutUHex(0xA0B0C0D)", [] { UART_OutUHex(0xA0B0C0D); }, "A0B0C0D"},
        {"UART_OutUHex(4294967295)", [] { UART_OutUHex(0xFFFFFFFF); }, "FFFFFFFF"},
        {"OutCRLF", [] { OutCRLF(); }, "\r\n"},
        {"UART_OutChar(0)", [] { UART_OutChar(0); }, std::string_view("\0", 1)},
        {"UART_OutString", [] { UART_OutString("a b\tc"); }, "a b\tc"},
        {"UART_OutString empty", [] { UART_OutString(""); }, ""},
    };
    for (const OutputCase& c : cases) {
        withInput("", c.routine);
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

// A string longer than the transmit FIFO: each byte is written only after a flag read found room,
// and the routine did have to wait.
TEST_F(UartReadyTest, OutCharWaitsForRoomInTheTransmitFifo) {
    const std::string text(40, 'x');
    withInput("", [&] { UART_OutString(text.c_str()); });
    EXPECT_EQ(sent, text);
    bool waited = false;
    std::optional<std::uint32_t> lastFlags;
    for (const RegisterAccess& a : accesses) {
        if (!a.write && a.address == kUartFlags) {
            lastFlags = a.value;
            waited = waited || (a.value & UARTFR_TXFF);
        }
        if (a.write && a.address == kUartData) {
            ASSERT_TRUE(lastFlags);
            EXPECT_EQ(*lastFlags & UARTFR_TXFF, 0u) << "written into a full FIFO";
            lastFlags.reset();
        }
    }
    EXPECT_TRUE(waited);
}

// Sixteen bytes fill the receive FIFO and the seventeenth is lost with an overrun, which UARTDR
// reports in its upper bits; the reader returns the data bits alone.
TEST_F(UartReadyTest, InCharReturnsTheDataBitsAndDropsErrorFlags) {
    const std::string bytes = "0123456789abcdef";
    for (const char c : bytes) ASSERT_TRUE(host.board.uart0.receive(static_cast<std::uint8_t>(c)));
    ASSERT_FALSE(host.board.uart0.receive('!'));
    std::string got;
    withInput("", [&] {
        for (std::size_t n = 0; n < bytes.size(); ++n) got.push_back(static_cast<char>(UART_InChar()));
    });
    EXPECT_EQ(got, bytes);
    bool flagged = false;
    for (const RegisterAccess& a : accesses)
        if (!a.write && a.address == kUartData) flagged = flagged || (a.value & UARTDR_OE);
    EXPECT_TRUE(flagged) << "the model reported the overrun with a byte";
    EXPECT_EQ(sent, "") << "no echo";
}

struct LineCase {
    std::uint16_t max;
    std::string_view typed;
    std::string_view stored;
    std::string_view echoed;
};

TEST_F(UartReadyTest, InStringStoresEchoesAndEditsOneLine) {
    const LineCase cases[] = {
        {3, "abcd\r", "abc", "abc"},        // beyond max: dropped without echo
        {3, "abcd\be\r", "abe", "abc\be"},  // a backspace frees the place again
        {0, "ab\r", "", ""},                // still waits for the carriage return
        {5, "\bab\r", "ab", "ab"},          // backspace on an empty line: nothing
        {2, "ab\b\bcd\r", "cd", "ab\b\bcd"},
        {8, "a\n\x7f\x01z\r", "a\n\x7f\x01z", "a\n\x7f\x01z"},  // other control codes are data
        {4, "\r", "", ""},
    };
    constexpr char kUntouched = '#';
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << ", typed \"" << c.typed << "\"");
        std::vector<char> buffer(c.max + 4, kUntouched);
        withInput(c.typed, [&] { UART_InString(buffer.data(), c.max); });
        EXPECT_EQ(std::string_view(buffer.data()), c.stored);
        EXPECT_EQ(sent, c.echoed);
        for (std::size_t n = c.max + 1; n < buffer.size(); ++n) EXPECT_EQ(buffer[n], kUntouched) << "byte " << n;
    }
}

struct NumberCase {
    std::string_view typed;
    std::uint32_t value;
    std::string_view echoed;
};

TEST_F(UartReadyTest, InUHexReadsHexadecimalDigitsWithEcho) {
    const NumberCase cases[] = {
        {"1aF\r", 0x1AF, "1aF"},    // echo as typed
        {"1G2x3\r", 0x123, "123"},  // not digits: neither counted nor echoed
        {"\b5\r", 5, "5"},          // backspace before any digit: nothing sent
        {"AB\bC\r", 0xAC, "AB\bC"},
        {"123456789\r", 0x23456789, "123456789"},     // the last eight digits
        {"123456789\b\r", 0x2345678, "123456789\b"},  // a digit pushed out stays lost
        {"ff\b\b\b1\r", 1, "ff\b\b1"},
        {"\r", 0, ""},
    };
    for (const NumberCase& c : cases) {
        std::uint32_t value = 0xDEAD;
        withInput(c.typed, [&] { value = UART_InUHex(); });
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(sent, c.echoed) << c.typed;
    }
}

TEST_F(UartReadyTest, InUDecReadsDecimalDigitsWithEcho) {
    const NumberCase cases[] = {
        {"12\b3\r", 13, "12\b3"},
        {"4294967295\r", 4294967295u, "4294967295"},
        {"4294967296\r", 0, "4294967296"},      // wraps modulo 2^32
        {"4294967296\b\r", 0, "4294967296\b"},  // the wrapped value divided by ten
        {"1a2-\r", 12, "12"},
        {"\b\r", 0, ""},
        {"\r", 0, ""},
    };
    for (const NumberCase& c : cases) {
        std::uint32_t value = 0xDEAD;
        withInput(c.typed, [&] { value = UART_InUDec(); });
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(sent, c.echoed) << c.typed;
    }
}

}  // namespace
