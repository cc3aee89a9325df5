// thermal end to end: the real image on the emulated board with the simulated MLX90640 on I2C3.
// The frames it prints, the LED against the calibrated threshold as the scene warms and cools,
// what it does without a sensor or on a hung bus, and the pace of its frames and bus transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"
#include "sim/devices/mlx90640/mlx90640.h"

namespace sim {
namespace {

constexpr std::size_t kLineLength = 194;
constexpr std::size_t kFrameLength = 24 * kLineLength;
constexpr Time kSecond = milliseconds(1000);
constexpr Time kProbeStep = microseconds(10);
constexpr int kRed = RgbLed::kRed;
constexpr int kGreen = RgbLed::kGreen;

class ThermalBoardTest : public ::testing::Test {
protected:
    Mlx90640& sensor() { return sim.board().device<Mlx90640>("sensor"); }

    // A 32-bit global of the program, as it holds it now.
    std::uint32_t global(const char* name) const {
        const auto address = sim.emulator().image().symbol(name);
        EXPECT_TRUE(address) << name;
        return address ? sim.emulator().readWord(*address) : 0;
    }
    float floatGlobal(const char* name) const { return std::bit_cast<float>(global(name)); }

    // Runs until `frames` whole frames are on the console.
    void runFrames(std::size_t frames) {
        ASSERT_TRUE(
            sim.runUntil([&] { return sim.consoleOutput().size() >= frames * kFrameLength; }, (frames + 3) * kSecond))
            << sim.consoleOutput().size() << " bytes";
    }

    Simulation sim{e2e::firmwareImage("thermal")};
    // The sensor's pixel words as each frame's last byte reached the console.
    std::vector<std::vector<std::uint16_t>> sensorFrames;
    const Subscription frameEnds = sim.consoleBytes().subscribe([this](Time, char) {
        if (sim.consoleOutput().size() % kFrameLength != 0) return;
        std::vector<std::uint16_t> words;
        for (std::uint16_t i = 0; i < 768; ++i) words.push_back(sensor().word(0x0400 + i));
        sensorFrames.push_back(words);
    });
};

TEST_F(ThermalBoardTest, EachFrameIsTheSensorsPixelWordsIn24LinesOf32Fields) {
    runFrames(3);
    const std::string& out = sim.consoleOutput();
    ASSERT_EQ(sensorFrames.size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
        std::string expected;
        for (int i = 0; i < 768; ++i) {
            char field[8];
            std::snprintf(field, sizeof field, "%05u ", sensorFrames[f][i]);
            expected += field;
            if (i % 32 == 31) expected += "\n\r";
        }
        EXPECT_EQ(out.substr(f * kFrameLength, kFrameLength), expected) << "frame " << f;
    }
    // The hot spot around row 12, column 16 reads above the background.
    EXPECT_GT(sensorFrames[0][12 * 32 + 16], sensorFrames[0][0] + 50);
    EXPECT_EQ(sim.ledColour(), kRed);  // the raw words lie far below 46000
}

TEST_F(ThermalBoardTest, AfterCalibrationWarmingTheSceneLightsGreenAndCoolingRed) {
    runFrames(20);
    EXPECT_EQ(sim.ledColour(), kRed);
    mlx90640::Scene scene = sensor().scene();
    // The twenty-first frame sets the threshold 0.3 % below its own mean.
    runFrames(21);
    EXPECT_EQ(sim.ledColour(), kRed);
    runFrames(22);
    EXPECT_EQ(sim.ledColour(), kGreen);

    scene.hotspot.celsius = 15.0;
    sensor().setScene(scene);
    EXPECT_TRUE(sim.waitForLed(kRed, 3 * kSecond));
    scene.hotspot.celsius = 60.0;
    sensor().setScene(scene);
    EXPECT_TRUE(sim.waitForLed(kGreen, 3 * kSecond));
    scene.ambient = 15.0;
    scene.hotspot.celsius = 15.0;
    sensor().setScene(scene);
    EXPECT_TRUE(sim.waitForLed(kRed, 3 * kSecond));
}

// The sensor library's results against the simulated sensor: the supply voltage and ambient
// temperature decode from the frame's auxiliary words as the scene sets them.
TEST_F(ThermalBoardTest, TheLibraryReportsTheSensorsSupplyAndAmbient) {
    runFrames(2);
    EXPECT_EQ(static_cast<std::int32_t>(global("sta")), 0);
    EXPECT_EQ(static_cast<std::int32_t>(global("status4")), 0);
    EXPECT_EQ(static_cast<std::int32_t>(global("curRR")), 2);   // 2 Hz
    EXPECT_EQ(static_cast<std::int32_t>(global("mode")), 1);    // chess
    EXPECT_EQ(global("status6"), sensor().status() & 0x0007u);  // the subpage of the frame read last
    EXPECT_NEAR(floatGlobal("vdd"), 3.3f, 0.01f);
    EXPECT_NEAR(floatGlobal("tr"), 25.0f - 8.0f, 0.1f);

    mlx90640::Scene scene = sensor().scene();
    scene.ambient = 40.0;
    sensor().setScene(scene);
    runFrames(4);  // both subpages' auxiliary words measured in the new scene
    EXPECT_NEAR(floatGlobal("tr"), 40.0f - 8.0f, 0.1f);
}

// The library's results go unexamined: without an answer on the bus every call fails at once,
// and the loop prints whatever the frame buffer holds, all zeros.
TEST_F(ThermalBoardTest, WithoutASensorFramesOfZerosFollowEachOther) {
    sensor().setFaults({.absent = true});
    runFrames(2);
    std::string zeros;
    for (int i = 0; i < 768; ++i) zeros += i % 32 == 31 ? "00000 \n\r" : "00000 ";
    EXPECT_EQ(sim.consoleOutput().substr(0, kFrameLength), zeros);
    EXPECT_EQ(sim.ledColour(), kRed);
    EXPECT_FALSE(sim.state().inFaultHandler);
}

TEST_F(ThermalBoardTest, AHeldClockLineStallsTheLoopInTheBusDriver) {
    sensor().setFaults({.holdClock = true});
    sim.runFor(3 * kSecond);
    EXPECT_EQ(sim.consoleOutput(), "");
    const Simulation::State state = sim.state();
    EXPECT_FALSE(state.inFaultHandler);
    EXPECT_FALSE(state.lockedUp);
    EXPECT_EQ(sim.ledColour(), 0);  // GPIO_INIT comes after the EEPROM dump
}

// The figures of the frame loop's pace. A pass reads two subpages, so its floor is the larger of
// two refresh periods and its own work: the frame's characters on the line, two frame reads on
// the bus and the delay between them. A frame read moves 2n + 2 bytes for the n = 832 RAM words
// at nine SCL periods a byte, plus the status polls and the control read around it.
TEST_F(ThermalBoardTest, FramesFollowAtTheSensorsPaceAndFrameReadsNearTheBusFloor) {
    std::vector<Time> frameEnds;
    const Subscription bytes = sim.consoleBytes().subscribe([&](Time at, char) {
        if (sim.consoleOutput().size() % kFrameLength == 0) frameEnds.push_back(at);
    });
    // A frame read lasts from the subpage's measurement to the clearing of its new-data flag,
    // give or take a probe step and the status poll under way.
    std::vector<Time> measured;
    std::vector<Time> cleared;
    std::uint64_t seen = sensor().measurements();
    bool pending = false;
    Clock& clock = sim.board().clock;
    std::function<void()> probe = [&] {
        if (sensor().measurements() != seen) {
            seen = sensor().measurements();
            measured.push_back(clock.now());
            pending = true;
        }
        if (pending && (sensor().status() & 0x0008) == 0) {
            cleared.push_back(clock.now());
            pending = false;
        }
        if (cleared.size() < 4) clock.scheduleIn(kProbeStep, probe);
    };
    runFrames(2);
    clock.scheduleIn(kProbeStep, probe);
    runFrames(6);

    ASSERT_EQ(frameEnds.size(), 6u);
    // In seconds; thermal runs at the reset clock, so a cycle is 62.5 ns.
    const Time cycle = kResetCycle;
    const double period = toSeconds(frameEnds.back() - frameEnds[1]) / 4;
    const Cycles sclPeriod = sim.board().i2c3.sclPeriod();
    const double byteTime = 9.0 * toSeconds(cycle * sclPeriod);
    const double busFloor = (2 * 832 + 2) * byteTime;
    ASSERT_EQ(cleared.size(), 4u);
    double busTime = 0;
    for (std::size_t n = 0; n < cleared.size(); ++n) busTime = std::max(busTime, toSeconds(cleared[n] - measured[n]));
    const double lineTime = toSeconds(sim.board().uart0.frameTime() * kFrameLength);
    const double work = lineTime + 2 * busTime + toSeconds(cycle * 300'000);
    const double floor = std::max(2.0 * toSeconds(sensor().refreshPeriod()), work);

    std::printf("thermal: frame period %.4f s, floor %.4f s (ratio %.4f); pass work %.4f s\n", period, floor,
                period / floor, work);
    std::printf("thermal: frame read %.3f ms on the bus, 2n+2 byte times %.3f ms (ratio %.4f)\n", busTime * 1e3,
                busFloor * 1e3, busTime / busFloor);
    RecordProperty("frame_period_ratio", std::to_string(period / floor));
    RecordProperty("frame_read_ratio", std::to_string(busTime / busFloor));

    EXPECT_EQ(sclPeriod, 40u);  // 400 kHz
    EXPECT_GE(period, floor * 0.999);
    EXPECT_LE(period, floor * 1.05);
    EXPECT_GE(busTime, busFloor);
    EXPECT_LE(busTime, busFloor * 1.25);
}

}  // namespace
}  // namespace sim
