// UART0 and SysTick across a switch of the system clock to 80 MHz: the console reads the line
// cleanly with the divisors worked out for the clock the UART runs from, and garbled with those
// for 16 MHz, as on the chip; SysTick's interrupt every 80,000 cycles of the 80 MHz clock comes
// every millisecond; a UART on PIOSC and a SysTick on PIOSC / 4 keep their rates across the
// switch. The state, the value change dump, a scenario and GDB's monitor time keep time at 80 MHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"
#include "sim/debug/simulation_target.h"

namespace sim {
namespace {

constexpr PinId kBluePin{'F', 2};  // toggled by each SysTick
constexpr std::uint64_t kEightyMHz = 80'000'000;
constexpr Cycles kCyclesPerTickAt80MHz = 80'000;
constexpr Time kTick = milliseconds(1);
// The handler's path to PF2 takes a few dozen cycles, longer at 16 MHz than at 80 MHz, and longer
// still from a multi-cycle instruction than from sleep.
constexpr Time kLatencyJitter = microseconds(2);
// A frame of 8N1 at the divisors 8 + 44/64 of 16 MHz: 10 x 16 x (8 + 44/64) cycles of 62.5 ns.
constexpr Time kPioscFrame = nanoseconds(86'875);
constexpr Time kRatesRun = milliseconds(20);

struct RateCase {
    const char* image;
    std::string shown;  // on the console; empty: anything but the text sent
    bool sysTickBeforeTheSwitch;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.image; }

class ClockRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ClockRates, TheConsoleAndSysTickRunAtTheRatesTheirClocksGive) {
    const RateCase& c = GetParam();
    Simulation sim(e2e::firmwareImage(c.image));
    std::optional<Time> switched;
    const Subscription switching = sim.board().chip.clocks.system.changed.subscribe([&](std::uint64_t hz) {
        if (hz == kEightyMHz) switched = sim.board().clock.now();
    });
    struct Edge {
        Time at;
        Cycles cycle;
    };
    std::vector<Edge> ticks;
    const auto watching = sim.watchPins([&](PinId pin, const Net::Change& change) {
        if (pin == kBluePin) ticks.push_back({change.at, sim.cycles()});
    });
    std::vector<Time> bytes;
    const Subscription received = sim.consoleBytes().subscribe([&](Time at, char) { bytes.push_back(at); });
    sim.runFor(kRatesRun);

    ASSERT_TRUE(switched) << "the PLL locked and the clock switched";
    EXPECT_EQ(sim.board().sysctl.systemClock().hz, kEightyMHz);
    if (c.shown.empty()) {
        EXPECT_FALSE(sim.consoleOutput().empty()) << "the line was driven";
        EXPECT_NE(sim.consoleOutput(), "80 MHz\r\n") << "garbled: five UART bits to each of the terminal's";
    } else {
        EXPECT_EQ(sim.consoleOutput(), c.shown);
    }

    // The first edge is PF2 becoming an output, driven low.
    ASSERT_GE(ticks.size(), 10u);
    EXPECT_EQ(ticks[1].at < *switched, c.sysTickBeforeTheSwitch);
    for (std::size_t n = 2; n < ticks.size(); ++n) {
        const Time apart = ticks[n].at - ticks[n - 1].at;
        EXPECT_LE(std::max(apart, kTick) - std::min(apart, kTick), kLatencyJitter) << "tick " << n;
    }
    // Taken from sleep, once the line is quiet: every millisecond exactly, 80,000 cycles.
    const Edge& last = ticks.back();
    const Edge& before = ticks[ticks.size() - 2];
    EXPECT_EQ(last.at - before.at, kTick);
    EXPECT_EQ(last.cycle - before.cycle, kCyclesPerTickAt80MHz);

    if (c.sysTickBeforeTheSwitch) {
        // The first line was still going out as the clock switched: its frames kept their length.
        ASSERT_EQ(bytes.size(), c.shown.size());
        const std::size_t firstLine = c.shown.find('\n') + 1;
        EXPECT_GT(bytes[firstLine - 1], *switched) << "the first line's end after the switch";
        EXPECT_LT(bytes.front(), *switched);
        for (std::size_t n = 1; n < firstLine; ++n) EXPECT_EQ(bytes[n] - bytes[n - 1], kPioscFrame) << "byte " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, ClockRates,
                         ::testing::Values(RateCase{"clock_rates", "80 MHz\r\n", false},
                                           RateCase{"clock_rates_16mhz_divisors", "", false},
                                           RateCase{"clock_rates_piosc",
                                                    "16 MHz, a line long enough to go on past the switch\r\n80 MHz\r\n",
                                                    true}),
                         [](const auto& info) { return std::string(info.param.image); });

// The number a JSON text gives `key` (its first member of that name).
double number(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::stod(json.substr(at + key.size() + 3));
}

// The value change dump's times of PF2's edges, in its nanoseconds.
std::vector<std::uint64_t> blueEdges(const std::string& vcd) {
    std::ifstream in(vcd);
    std::string line, id;
    std::vector<std::uint64_t> edges;
    std::uint64_t now = 0;
    while (std::getline(in, line)) {
        // $var wire 1 <id> PF2 $end
        if (line.rfind("$var", 0) == 0 && line.find(" PF2 ") != std::string::npos) {
            std::istringstream words(line);
            std::string skip;
            words >> skip >> skip >> skip >> id;
        } else if (!line.empty() && line[0] == '#') {
            now = std::stoull(line.substr(1));
        } else if (!id.empty() && line.size() == id.size() + 1 && line.substr(1) == id) {
            edges.push_back(now);
        }
    }
    return edges;
}

TEST(TimeAt80MHz, TheStateTheValueChangeDumpAScenarioAndMonitorTimeKeepIt) {
    const std::string scenario = e2e::tempPath("at80.scn");
    const std::string vcd = e2e::tempPath("at80.vcd");
    const std::string state = e2e::tempPath("at80.json");
    std::ofstream(scenario) << "expect console \"80 MHz\\r\\n\" within 5ms\nwait 10ms\n";
    const e2e::ProcessResult run =
        e2e::runBoardsim({"--script", scenario, "--vcd", vcd, "--state", state, e2e::firmwareImage("clock_rates")});
    ASSERT_EQ(run.status, 0) << run.err;

    Simulation sim(e2e::firmwareImage("clock_rates"));
    ASSERT_TRUE(sim.waitForOutput("80 MHz\r\n", milliseconds(5)));
    sim.runFor(milliseconds(10));
    std::ifstream in(state);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_DOUBLE_EQ(number(json, "time_s"), toSeconds(sim.now()));
    EXPECT_EQ(number(json, "cycles"), static_cast<double>(sim.cycles()));
    EXPECT_NE(json.find(R"("system_clock":{"hz":80000000,"source":"PLL")"), std::string::npos) << json;
    // The scenario's ten milliseconds are 800,000 cycles at 80 MHz, after the start at 16 MHz.
    EXPECT_GT(sim.cycles(), 10 * kCyclesPerTickAt80MHz);
    EXPECT_GT(sim.now(), milliseconds(10));
    EXPECT_LT(sim.now(), milliseconds(15));

    char report[128];
    std::snprintf(report, sizeof report, "simulated time %.9f s: %llu cycles", toSeconds(sim.now()),
                  static_cast<unsigned long long>(sim.cycles()));
    EXPECT_EQ(debug::SimulationTarget(sim).timeReport().rfind(report, 0), 0u) << "monitor time";

    const std::vector<std::uint64_t> edges = blueEdges(vcd);
    ASSERT_GE(edges.size(), 5u);
    EXPECT_EQ(edges.back() - edges[edges.size() - 2], 1'000'000u) << "a millisecond between two ticks";
    EXPECT_LE(edges.back(), toNanoseconds(sim.now()));
}

}  // namespace
}  // namespace sim
