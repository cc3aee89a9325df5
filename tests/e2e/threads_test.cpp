// threads end to end: three threads sharing the processor, seen on the LED (each owns one colour
// bit, so the colours count in binary) and on the console (each logs in its own column).
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"

namespace sim {
namespace {

constexpr const char* kBanner =
    "threads: red, blue and green take turns of 4001 clocks\r\nred       blue      green\r\n";
constexpr Time kRun = milliseconds(5200);   // eight toggles of red: each thread gets a third of the time
constexpr Time kSteady = milliseconds(50);  // shorter colours are two threads toggling one after the other
constexpr unsigned kColumnWidth = 10;

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { sim.runFor(kRun); }

    // The colours the LED showed for at least kSteady, in order, the one at reset included.
    std::vector<int> steadyColours() const {
        std::vector<int> colours;
        const auto& history = sim.ledHistory();
        for (std::size_t n = 0; n < history.size(); ++n) {
            const Time until = n + 1 < history.size() ? history[n + 1].at : sim.now();
            if (until - history[n].at >= kSteady && (colours.empty() || colours.back() != history[n].colour))
                colours.push_back(history[n].colour);
        }
        return colours;
    }

    Simulation sim{e2e::firmwareImage("threads")};
};

TEST_F(ThreadsTest, LedCountsThroughTheColoursInBinary) {
    // red is bit 0 of the count, blue bit 1, green bit 2.
    const std::vector<int> expected{0, 4, 2, 6, 1, 5, 3, 7, 0};
    EXPECT_EQ(steadyColours(), expected);
    EXPECT_FALSE(sim.emulator().inFaultHandler());
}

// Every line is one thread's toggle, in its own column: its toggles counted from 1, lit on odd.
TEST_F(ThreadsTest, EachThreadLogsItsTogglesInItsColumn) {
    const std::string& out = sim.consoleOutput();
    ASSERT_EQ(out.rfind(kBanner, 0), 0u) << out;
    std::istringstream lines(out.substr(std::string(kBanner).size()));
    std::array<unsigned, 3> toggles{};
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << "CR LF ends every line: " << line;
        line.pop_back();
        const std::size_t indent = line.find_first_not_of(' ');
        ASSERT_EQ(indent % kColumnWidth, 0u) << line;
        const std::size_t column = indent / kColumnWidth;
        ASSERT_LT(column, toggles.size()) << line;
        const unsigned n = ++toggles[column];
        EXPECT_EQ(line.substr(indent), (n % 2 ? "on  " : "off ") + std::to_string(n));
    }
    EXPECT_EQ(toggles, (std::array<unsigned, 3>{8, 4, 2})) << "red twice as often as blue, blue as green";
}

}  // namespace
}  // namespace sim
