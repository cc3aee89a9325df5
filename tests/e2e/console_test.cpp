// The console path end to end: a test image that drives UART0 at register level, the UART model
// inside the emulator, and the terminal on the other end of the line.
#include <gtest/gtest.h>

#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"

namespace sim {
namespace {

constexpr const char* kBanner = "uart echo ready\r\n";
constexpr double kFrame = 10 * 16 * (8 + 43 / 64.0);  // 8N1 at IBRD 8, FBRD 43: 1387.5 cycles
constexpr double kPollJitter = 20;                    // cycles: about two passes of the firmware's receive poll

class ConsoleTest : public ::testing::Test {
protected:
    Simulation sim{e2e::firmwareImage("uart_echo")};
    // Each byte's arrival as a processor cycle: the UART counts its frames in them.
    std::vector<Cycles> arrivals;
    const Subscription recording =
        sim.consoleBytes().subscribe([this](Time at, char) { arrivals.push_back(sim.board().clock.cycleAt(at)); });
};

TEST_F(ConsoleTest, OutputLeavesAtTheProgrammedLineRate) {
    ASSERT_TRUE(sim.waitForOutput(kBanner, milliseconds(10)));
    EXPECT_EQ(sim.consoleOutput(), kBanner);
    ASSERT_EQ(arrivals.size(), std::string(kBanner).size());
    // The firmware keeps the FIFO filled, so the bytes follow each other back to back.
    for (std::size_t n = 1; n < arrivals.size(); ++n)
        EXPECT_NEAR(static_cast<double>(arrivals[n] - arrivals[n - 1]), kFrame, 1.0) << "byte " << n;
    EXPECT_NEAR(static_cast<double>(arrivals.back() - arrivals.front()), (arrivals.size() - 1) * kFrame, 1.0);
}

TEST_F(ConsoleTest, TypedBytesArriveOneFrameApartAndAreEchoed) {
    ASSERT_TRUE(sim.waitForOutput(kBanner, milliseconds(10)));
    arrivals.clear();
    const Cycles typedAt = sim.cycles();
    sim.type("color red\r");
    const auto end = sim.waitForOutput("color red\r", milliseconds(5), std::string(kBanner).size());
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, sim.consoleOutput().size());
    ASSERT_EQ(arrivals.size(), 10u);
    // Each echo follows its byte's arrival, one frame after the one before, give or take the
    // firmware's polling loop.
    EXPECT_GE(arrivals.front() - typedAt, 2 * static_cast<Cycles>(kFrame));  // in, then out again
    for (std::size_t n = 1; n < arrivals.size(); ++n)
        EXPECT_NEAR(static_cast<double>(arrivals[n] - arrivals[n - 1]), sim.board().uart0.frameTicks(), kPollJitter);
}

TEST_F(ConsoleTest, BytesBeyondTheReceiveFifoAreLostAndFlagged) {
    ASSERT_TRUE(sim.waitForOutput(kBanner, milliseconds(10)));
    // '#' keeps the firmware away from the UART for 20 ms; 36 bytes arrive meanwhile.
    sim.type("#abcdefghijklmnopqrstuvwxyz0123456789");
    sim.runFor(milliseconds(40));
    EXPECT_EQ(sim.consoleOutput().substr(std::string(kBanner).size()), "#[overrun]abcdefghijklmnop");
    EXPECT_EQ(sim.console().lostInput(), 20u);
}

TEST(ConsoleCli, TypedEscapesReachTheFirmwareAndStdoutIsTheRawOutput) {
    const e2e::ProcessResult r =
        e2e::runBoardsim({"--for", "20ms", "--type", R"(hi\x41\r\n)", e2e::firmwareImage("uart_echo")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kBanner) + "hiA\r\n");

    const std::string script = e2e::writeTempFile("echo.scn",
                                                  "expect console \"ready\" within 5ms\n"
                                                  "type \"ping\\r\"\n"
                                                  "expect console \"ping\\r\" within 5ms\n"
                                                  "expect console \"ping\"\n");
    const e2e::ProcessResult s = e2e::runBoardsim({"--script", script, "--state", e2e::firmwareImage("uart_echo")});
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err, script + ":4: expected console text \"ping\"; the console showed nothing (at 1.96175ms)\n");
    EXPECT_EQ(s.out.rfind(std::string(kBanner) + "ping\r\n{", 0), 0u) << "state JSON on its own line";
}

}  // namespace
}  // namespace sim
