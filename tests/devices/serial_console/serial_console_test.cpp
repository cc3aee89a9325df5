// The terminal on UART0's line: pacing of typed input, holding it until the receiver is on,
// loss at a full FIFO, and collection of the firmware's output.
#include <gtest/gtest.h>

#include <tuple>

#include "board/regs/uart.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {
namespace {

// Connects a SerialConsole to a bare Uart on one Clock, with two flags standing for the pin
// routing a board would supply. A test programs the UART with enable(), types into the console or
// writes UARTDR, and advances the clock by whole frames. Nothing moves until the clock does, so
// expectations can be placed on either side of a frame's end. Typed bytes are read back with
// drain(), and the firmware's output from the console.
class SerialConsoleTest : public ::testing::Test {
protected:
    // The defaults give 16 MHz / (16 x (8 + 43/64)) = 115,315 baud. UARTCTL comes last, so the
    // divisor and frame are in place when the UART turns on.
    void enable(std::uint32_t ibrd = 8, std::uint32_t fbrd = 43) {
        uart.write(UARTIBRD, ibrd);
        uart.write(UARTFBRD, fbrd);
        uart.write(UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
        uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    }
    std::string drain() {
        std::string got;
        while (!(uart.read(UARTFR) & UARTFR_RXFE)) got.push_back(static_cast<char>(uart.read(UARTDR) & UARTDR_DATA));
        return got;
    }

    Clock clock;
    ChipClocks clocks{clock};
    Uart uart{clock, clocks};
    bool receiveRouted = true;
    bool transmitRouted = true;
    // Declared last: the clock, the UART and both flags are built before it and destroyed after
    // it. The lambdas capture `this`, so a flag changed in mid-test counts the next time the
    // console asks.
    SerialConsole console{"console", clock, uart, [this] { return receiveRouted; }, [this] { return transmitRouted; }};
};

TEST_F(SerialConsoleTest, TypedBytesArriveOneFrameApartAtTheProgrammedRate) {
    // 115,315 and 9,600 baud: each within tolerance of the terminal's rate.
    for (auto [ibrd, fbrd, baud] : {std::tuple{8u, 43u, 115200u}, std::tuple{104u, 11u, 9600u}}) {
        console.setLine({baud, serialFrame(UARTLCRH_WLEN_8)});
        enable(ibrd, fbrd);
        // Read after enable(), since the frame time follows from the divisor just written.
        const Time frame = uart.frameTime();
        const Time start = clock.now();
        console.type("ab");
        clock.advanceTo(start + frame - picoseconds(1));
        EXPECT_EQ(uart.receiveCount(), 0u);
        clock.advanceTo(start + frame);
        EXPECT_EQ(uart.receiveCount(), 1u);
        clock.advanceTo(start + 2 * frame);
        // Also empties the FIFO, which the second pass needs for its first count of 0.
        EXPECT_EQ(drain(), "ab");
        EXPECT_EQ(console.pendingInput(), 0u);
    }
}

TEST_F(SerialConsoleTest, InputWaitsForTheReceiverAndTheRoutedPin) {
    console.type("hi");
    clock.advanceBy(milliseconds(5));
    EXPECT_EQ(console.pendingInput(), 2u);
    receiveRouted = false;
    enable();
    clock.advanceBy(milliseconds(5));
    EXPECT_EQ(console.pendingInput(), 2u);
    receiveRouted = true;
    transmitRouted = false;  // the other direction's pin does not matter
    // One check interval for the console to notice the receiver, then a frame for each of the two
    // bytes.
    clock.advanceBy(SerialConsole::kReceiverCheck + 2 * uart.frameTime());
    EXPECT_EQ(drain(), "hi");
    EXPECT_EQ(console.lostInput(), 0u);
}

TEST_F(SerialConsoleTest, BytesBeyondTheFifoAreLostWhenTheFirmwareDoesNotRead) {
    enable();
    console.type(std::string(Uart::kFifoDepth + 4, 'x'));
    // One frame more than the bytes need, so the last four have met the full FIFO.
    clock.advanceBy((Uart::kFifoDepth + 5) * uart.frameTime());
    EXPECT_EQ(console.lostInput(), 4u);
    EXPECT_EQ(drain().size(), Uart::kFifoDepth);
}

TEST_F(SerialConsoleTest, CollectsOutputThatReachesThePin) {
    enable();
    std::string streamed;
    const Subscription streaming = console.received.subscribe([&](Time, char c) { streamed.push_back(c); });
    uart.write(UARTDR, 'o');
    uart.write(UARTDR, 'k');
    receiveRouted = false;  // the other direction's pin does not matter
    // Both bytes must be through before the transmit pin is unrouted, or 'k' could be missing too.
    clock.advanceByCycles(2 * uart.frameTicks() + 1);
    transmitRouted = false;
    uart.write(UARTDR, '?');
    clock.advanceByCycles(uart.frameTicks() + 1);
    EXPECT_EQ(console.output(), "ok");
    EXPECT_EQ(streamed, "ok");
}

}  // namespace
}  // namespace sim
