// A terminal on a UART other than the console's: its steps name it (`type uart1 "..."`,
// `expect uart1 "..."`), the console's keep their form, and its state members carry its name.
#include <gtest/gtest.h>

#include <string>

#include "board/regs/uart.h"
#include "sim/board/board.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/frontends/scenario.h"
#include "sim/json/json.h"

namespace sim {
namespace {

// Builds a board with a terminal on UART1 beside the console and checks that steps, output and
// state stay separate between the two. parse() resolves device names against this board, so an
// unknown terminal fails there, before a step runs. No scenario runner is involved: tests start
// actions or poll expectations themselves and advance the board clock by hand.
class UartTerminalTest : public ::testing::Test {
protected:
    front::Scenario parse(const std::string& text) { return front::parseScenario(text, "t.scn", board.devices()); }
    SerialConsole& terminal() { return board.device<SerialConsole>("UART1"); }
    SerialConsole& console() { return board.device<SerialConsole>("console"); }

    Board board{WiringOptions{.terminals = {{.uart = 1}}}};
};

TEST_F(UartTerminalTest, TypeStepsGoToTheTerminalTheyName) {
    front::Scenario s = parse("type uart1 \"to one\"\ntype \"to the console\"\nTYPE UART1 \"more\"");
    ASSERT_EQ(s.steps.size(), 3u);
    // The clock stands still, so the typed text stays pending and can be counted: 6 + 4 characters
    // for UART1, 14 for the console. The upper-case third step reaches the same terminal.
    for (const front::Step& step : s.steps) step.action.start();
    EXPECT_EQ(terminal().pendingInput(), std::string("to onemore").size());
    EXPECT_EQ(console().pendingInput(), std::string("to the console").size());
}

TEST_F(UartTerminalTest, ExpectStepsReadTheTerminalTheyName) {
    front::Scenario s = parse("expect uart1 \"ok\"\nexpect console \"ok\"");
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].expectation.expected, "UART1 text \"ok\"");
    EXPECT_EQ(s.steps[1].expectation.expected, "console text \"ok\"");
    // Both watches begin before UART1 sends, and the callables they return are asked once the
    // bytes are through.
    const auto heldOnUart1 = s.steps[0].expectation.watch();
    const auto heldOnConsole = s.steps[1].expectation.watch();
    // UART1 sends "ok" on its pins' line; the console sees none of it.
    Uart& uart1 = board.chip.block<Uart>("UART1");
    GpioPort& portB = board.gpio('B');
    // Mask 0x03 selects PB0 and PB1. PCTL has four bits per pin, so 0x11 gives both of them
    // function 1, UART1's receive and transmit. Without this routing the bytes would not reach the
    // terminal.
    portB.write(GPIOAFSEL, 0x03);
    portB.write(GPIOPCTL, 0x11);
    portB.write(GPIODEN, 0x03);
    uart1.write(UARTIBRD, 8);
    uart1.write(UARTFBRD, 44);
    uart1.write(UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    uart1.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    uart1.write(UARTDR, 'o');
    uart1.write(UARTDR, 'k');
    // Two frames carry the text; the third is margin.
    board.clock.advanceBy(3 * uart1.frameTime());
    EXPECT_TRUE(heldOnUart1());
    EXPECT_FALSE(heldOnConsole());
    EXPECT_EQ(terminal().output(), "ok");
}

TEST_F(UartTerminalTest, AStepForATerminalTheBoardLacksIsRefused) {
    EXPECT_THROW(parse("type uart2 \"x\""), front::ScenarioError);
    EXPECT_THROW(parse("expect uart2 \"x\""), front::ScenarioError);
}

TEST_F(UartTerminalTest, ItsStateMembersCarryItsName) {
    json::Object state;
    terminal().writeState(state);
    // The member names use the terminal's name in lower case, and the counters are zero because
    // nothing has been sent or typed.
    EXPECT_EQ(state.str(), R"({"uart1_bytes":0,"uart1_errors":0,"uart1_lost":0})");
}

}  // namespace
}  // namespace sim
