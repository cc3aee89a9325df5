// A cable between two UARTs: bytes as sent while the line settings agree, what the receiver
// decodes when they do not, nothing through a pin that does not carry the UART, and the cable
// found through its wires on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "sim/board/board.h"
#include "sim/board/board_file.h"
#include "sim/devices/serial_cable/serial_cable.h"
#include "sim/devices/serial_cable/uart_link.h"
#include "sim/peripherals/uart/uart.h"

namespace sim {
namespace {

constexpr std::uint32_t kLine8N1 = UARTLCRH_WLEN_8 | UARTLCRH_FEN;
constexpr std::uint32_t kUartOn = UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE;

void configure(Uart& uart, std::uint32_t ibrd, std::uint32_t fbrd, std::uint32_t lcrh = kLine8N1) {
    uart.write(UARTIBRD, ibrd);
    uart.write(UARTFBRD, fbrd);
    uart.write(UARTLCRH, lcrh);
    uart.write(UARTCTL, kUartOn);
}

std::string drain(Uart& uart, std::string* errors = nullptr) {
    std::string bytes;
    while (!(uart.read(UARTFR) & UARTFR_RXFE)) {
        const std::uint32_t dr = uart.read(UARTDR);
        bytes.push_back(static_cast<char>(dr & UARTDR_DATA));
        if (errors) errors->push_back((dr & (UARTDR_FE | UARTDR_PE | UARTDR_BE)) ? '!' : '.');
    }
    return bytes;
}

class UartLinkTest : public ::testing::Test {
protected:
    void send(const std::string& text) {
        for (const char c : text) uart1.write(UARTDR, static_cast<std::uint8_t>(c));
        clock.advanceByCycles((text.size() + 2) * uart1.frameTicks());
    }

    Clock clock;
    ChipClocks clocks{clock};
    Uart uart1{clock, clocks, 1};
    Uart uart3{clock, clocks, 3};
    bool txRouted = true, rxRouted = true;
    UartLink link{clock, uart1, [this] { return txRouted; }, uart3, [this] { return rxRouted; }};
};

TEST_F(UartLinkTest, BytesArriveAsSentWhileTheSettingsAgree) {
    configure(uart1, 8, 44);  // 115,108 baud
    configure(uart3, 8, 40);  // 115,942 baud: 0.7 % apart
    uart1.write(UARTDR, 'h');
    clock.advanceByCycles(uart1.frameTicks() - 1);
    EXPECT_EQ(uart3.receiveCount(), 0u) << "not before the stop bit ends";
    clock.advanceByCycles(1);
    EXPECT_EQ(uart3.receiveCount(), 1u);
    send("ello");
    EXPECT_EQ(drain(uart3), "hello");
    EXPECT_EQ(link.delivered(), 5u);
}

TEST_F(UartLinkTest, AtAnotherRateTheReceiverGetsWhatItDecodes) {
    configure(uart1, 8, 44);   // 115,200 baud
    configure(uart3, 17, 23);  // 57,600 baud
    send("UUUU");
    std::string errors;
    const std::string got = drain(uart3, &errors);
    EXPECT_NE(got, "UUUU");
    EXPECT_NE(errors.find('!'), std::string::npos) << "frames with errors among them";
}

TEST_F(UartLinkTest, AnotherFrameIsDecodedToo) {
    configure(uart1, 8, 44, UARTLCRH_WLEN_8 | UARTLCRH_FEN | UARTLCRH_PEN | UARTLCRH_EPS);  // 8E1
    configure(uart3, 8, 44);                                                                // 8N1
    send("A");  // 0x41: even parity 0, which the 8N1 receiver takes as its stop bit
    std::string errors;
    EXPECT_EQ(drain(uart3, &errors), "A");
    EXPECT_EQ(errors, "!") << "a framing error";
}

TEST_F(UartLinkTest, NothingPassesAPinThatDoesNotCarryTheUart) {
    configure(uart1, 8, 44);
    configure(uart3, 8, 44);
    txRouted = false;
    send("a");
    txRouted = true;
    rxRouted = false;
    send("b");
    EXPECT_EQ(drain(uart3), "");
    EXPECT_EQ(link.lost(), 1u) << "b reached the cable, a never left the chip";
    rxRouted = true;
    send("c");
    EXPECT_EQ(drain(uart3), "c");
}

// UART1 and UART3 joined on the board: by the options' cable on their first pins (PB0/PB1 and
// PC6/PC7), and by a board file's on UART1's others (PC4/PC5), which carry UART4 too. The cable
// finds the UARTs through its wires, and goes by its id in the state.
TEST(SerialCableTest, TheCableJoinsTheUartsBehindItsWiresBothWays) {
    struct Muxed {
        char port;
        std::uint32_t pins, pctl;
    };
    const struct {
        const char* what;
        Wiring wiring;
        const char* name;
        std::vector<Muxed> muxed;  // the pins given to the UARTs, as firmware would
        const char* state;
    } cases[] = {
        {"--serial UART1=UART3",
         boardWiring({.cables = {{1, 3}}}),
         "cable_UART1_UART3",
         {{'B', 0x03, GPIOPCTL_PMC(0, GPIOPCTL_PB0_U1RX) | GPIOPCTL_PMC(1, GPIOPCTL_PB1_U1TX)},
          {'C', 0xC0, GPIOPCTL_PMC(6, GPIOPCTL_PC6_U3RX) | GPIOPCTL_PMC(7, GPIOPCTL_PC7_U3TX)}},
         R"({"cable_uart1_uart3":{"a_to_b":1,"b_to_a":1,"lost":0}})"},
        {"a board file's on PC4 and PC5",
         parseBoardFile(R"({"parts": [{"id": "Null-Modem", "type": "serial-cable", "pins": {
            "a_tx": {"pin": "PC5", "signal": "U1TX"}, "a_rx": {"pin": "PC4", "signal": "U1RX"},
            "b_tx": "PC7", "b_rx": "PC6"}}]})",
                        "cable.json"),
         "Null-Modem",
         {{'C', 0xF0,
           GPIOPCTL_PMC(4, GPIOPCTL_PC4_U1RX) | GPIOPCTL_PMC(5, GPIOPCTL_PC5_U1TX) |
               GPIOPCTL_PMC(6, GPIOPCTL_PC6_U3RX) | GPIOPCTL_PMC(7, GPIOPCTL_PC7_U3TX)}},
         R"({"null-modem":{"a_to_b":1,"b_to_a":1,"lost":0}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board(c.wiring);
        auto& cable = board.device<SerialCable>(c.name);
        Uart& a = board.chip.block<Uart>("UART1");
        Uart& b = board.chip.block<Uart>("UART3");
        for (const Muxed& m : c.muxed) {
            GpioPort& gpio = board.gpio(m.port);
            gpio.write(GPIOAFSEL, gpio.read(GPIOAFSEL) | m.pins);
            gpio.write(GPIOPCTL, gpio.read(GPIOPCTL) | m.pctl);
            gpio.write(GPIODEN, gpio.read(GPIODEN) | m.pins);
        }
        configure(a, 8, 44);
        configure(b, 8, 44);
        a.write(UARTDR, 'x');
        b.write(UARTDR, 'y');
        board.clock.advanceByCycles(2 * a.frameTicks());
        EXPECT_EQ(drain(b), "x");
        EXPECT_EQ(drain(a), "y");
        EXPECT_EQ(cable.aToB().delivered(), 1u);
        EXPECT_EQ(cable.bToA().delivered(), 1u);
        json::Object state;
        cable.writeState(state);
        EXPECT_EQ(state.str(), c.state);
    }
}

}  // namespace
}  // namespace sim
