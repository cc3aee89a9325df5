// thermal on the host board with a scripted sensor on a fake I2C3 master: its start-up, the
// frame print-out, border sums, single-precision mean, LED decision and the one-time
// calibration of the threshold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/host/host_board.h"
#include "tests/firmware/fake_i2c_master.h"
#include "tests/firmware/fake_mlx90640.h"
#include "thermal/globals.h"

int thermal_main();

namespace {

using sim::RegisterAccess;

constexpr std::uint32_t kLedData = GPIO_PORTF_BASE + GPIODATA_ALL;
constexpr std::uint32_t kGreen = 0x08;
constexpr std::uint32_t kRed = 0x02;
constexpr std::size_t kLineLength = 194;
constexpr std::size_t kFrameLength = 24 * kLineLength;
// One character on the line at 115200 baud, 8N1: ten bits of 139 cycles.
constexpr sim::Cycles kCharacterCycles = 1390;

// The pixel words of a pass's frame, row-major.
using Frame = std::function<std::uint16_t(int pass, int pixel)>;

// What the program showed at the end of a pass: its LED write and the globals behind it.
struct Pass {
    std::uint32_t led;
    float mean;
    std::int32_t countBefore;  // count during the pass
};

class ThermalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's initial values, as after a reset.
        count = 0;
        check = 46000;
        avg2 = 0;
        master.attach(sensor);
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { observe(a); });
    }

    // Start-up consumes the sensor's measurements 0 and 1 and discards the flag of 1; each pass
    // then reads two: pass p reads measurement 2p + 2 and, after the delay, 2p + 3.
    void framesAre(Frame frame) {
        sensor.setMeasure([frame](int n, std::uint16_t* ram) {
            const bool used = n >= 3 && n % 2 == 1;
            for (int i = 0; i < 768; ++i) ram[i] = used ? frame((n - 3) / 2, i) : 0xDEAD;
        });
    }

    // Runs thermal until it has finished `passes` frames.
    void run(int passes) {
        host.stopWhen([this, passes] { return static_cast<int>(this->passes.size()) >= passes; }, "enough frames");
        const auto stopped = host.run([] { thermal_main(); });
        host.clearStops();
        ASSERT_TRUE(stopped);
        ASSERT_EQ(this->passes.size(), static_cast<std::size_t>(passes)) << stopped->what();
    }

    void observe(const RegisterAccess& a) {
        accesses.push_back(a);
        if (a.write && a.address == UART0_BASE + UARTDR) sent.push_back(static_cast<char>(a.value));
        if (a.write && a.address == kLedData) passes.push_back({a.value, avg2, count});
        // While the transmit FIFO is full, let the line take the next character at once.
        if (!a.write && a.address == UART0_BASE + UARTFR && (a.value & UARTFR_TXFF))
            host.board.clock.advanceByCycles(kCharacterCycles);
    }

    sim::HostBoard host;
    test::FakeI2cMaster master{host};
    test::FakeMlx90640 sensor;
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
    std::string sent;
    std::vector<Pass> passes;
};

TEST_F(ThermalTest, StartUpReadsTheSensorAndSetsPortFUpWithoutAWordOnTheConsole) {
    framesAre([](int, int) { return 40000; });
    run(1);
    using T = test::FakeMlx90640::Transfer;
    std::vector<T> transfers = sensor.transfers();
    ASSERT_GE(transfers.size(), 8u);
    EXPECT_EQ(transfers[0].address, 0x2400);  // the EEPROM dump
    EXPECT_EQ(transfers[0].words.size(), 832u);
    EXPECT_EQ(transfers[1], (T{true, 0x800D, {0x1901}}));  // refresh rate
    EXPECT_EQ(transfers[2], (T{true, 0x800D, {0x1901}}));  // mode
    EXPECT_EQ(transfers[3], (T{true, 0x8000, {0x0008}}));  // SynchFrame: measurement 0 discarded
    EXPECT_EQ(transfers[4], (T{false, 0x8000, {0x0000}}));
    EXPECT_EQ(curRR, 2);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(sta, 0);
    EXPECT_EQ(status4, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(status6, 1);  // the second read of a pass got subpage 1

    // GPIO_INIT's writes come in order, after the sensor's start-up reads; the first LED write
    // follows the first frame's print-out, and nothing else reaches the console.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> portF;
    for (const RegisterAccess& a : accesses)
        if (a.write && (a.address - GPIO_PORTF_BASE < 0x1000 || a.address == SYSCTL_BASE + RCGC2))
            portF.push_back({a.address, a.value});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {SYSCTL_BASE + RCGC2, 0x20},       {GPIO_PORTF_BASE + GPIOLOCK, 0x4C4F434B},
        {GPIO_PORTF_BASE + GPIOCR, 0xFF},  // bit 0 set into what reset left
        {GPIO_PORTF_BASE + GPIODIR, 0x0E}, {GPIO_PORTF_BASE + GPIODEN, 0x1F},
        {GPIO_PORTF_BASE + GPIOPUR, 0x11}, {kLedData, kRed},
    };
    EXPECT_EQ(portF, expected);
    // Port F's clock comes from RCGC2 alone.
    const auto rcgc2 = std::find_if(accesses.begin(), accesses.end(), [](const RegisterAccess& a) {
        return a.write && a.address == SYSCTL_BASE + RCGC2;
    });
    EXPECT_TRUE(std::none_of(rcgc2, accesses.end(),
                             [](const RegisterAccess& a) { return a.write && a.address == SYSCTL_BASE + RCGCGPIO; }));
    EXPECT_EQ(sent.size(), kFrameLength);
    EXPECT_EQ(sent.substr(0, 6), "40000 ");
}

TEST_F(ThermalTest, AFrameIs24LinesOf32FiveDigitFieldsWithNegativeWordsAbove32767) {
    // Word i of pass p is i * 85 + p, but -1, -32768 and 32767 at three places.
    const auto word = [](int pass, int i) -> std::uint16_t {
        if (i == 5) return 0xFFFF;
        if (i == 40) return 0x8000;
        if (i == 767) return 0x7FFF;
        return static_cast<std::uint16_t>(i * 85 + pass);
    };
    framesAre(word);
    run(2);
    ASSERT_EQ(sent.size(), 2 * kFrameLength);
    for (int pass = 0; pass < 2; ++pass) {
        std::string expected;
        for (int i = 0; i < 768; ++i) {
            char field[8];
            std::snprintf(field, sizeof field, "%05u ", word(pass, i));
            expected += field;
            if (i % 32 == 31) expected += "\n\r";
        }
        EXPECT_EQ(sent.substr(pass * kFrameLength, kFrameLength), expected) << "frame " << pass;
    }
    EXPECT_EQ(sent.substr(5 * 6, 6), "65535 ");
    EXPECT_EQ(sent.substr(kLineLength + 8 * 6, 6), "32768 ");
    EXPECT_EQ(sent.find('\n'), kLineLength - 2);
    EXPECT_EQ(obj_Temperature_Image[0][5], 65535);
    EXPECT_EQ(obj_Temperature_Image[23][31], 32767);
}

TEST_F(ThermalTest, CornersCountOnlyInTheColumnSums) {
    framesAre([](int, int i) -> std::uint16_t {
        const int row = i / 32;
        const int column = i % 32;
        if (row == 0 && column == 0) return 2;
        if (row == 23 && column == 0) return 3;
        if (row == 0 && column == 31) return 20;
        if (row == 23 && column == 31) return 30;
        if (column == 0) return 1;
        if (column == 31) return 10;
        if (row == 0) return 100;
        if (row == 23) return 1000;
        return 10000;
    });
    run(1);
    EXPECT_EQ(lrow, 22u * 1 + 2 + 3);
    EXPECT_EQ(rrow, 22u * 10 + 20 + 30);
    EXPECT_EQ(ucol, 30u * 100);
    EXPECT_EQ(dcol, 30u * 1000);
    EXPECT_EQ(l, lrow);
    EXPECT_EQ(r, rrow);
    EXPECT_EQ(u, ucol);
    EXPECT_EQ(d, dcol);
}

TEST_F(ThermalTest, TheMeanIsSinglePrecisionAndMustExceedTheThresholdForGreen) {
    const std::uint16_t words[] = {40001, 46000, 46001};
    framesAre([&words](int pass, int) { return words[pass]; });
    run(3);
    // Past 2^24 the running sum rounds: 768 words of 40001 sum to 30720420, not 30720768.
    EXPECT_EQ(passes[0].mean, 40000.546875f);
    EXPECT_EQ(passes[0].mean * 768.0f, 30720420.0f);
    EXPECT_EQ(passes[0].led, kRed);
    EXPECT_EQ(passes[1].mean, 46000.0f);
    EXPECT_EQ(passes[1].led, kRed);  // equal is not above
    EXPECT_EQ(passes[2].led, kGreen);
}

struct ThresholdCase {
    std::uint16_t word;  // every word of the twenty-first frame
    std::int32_t check;  // the threshold it gives
};

class ThermalCalibrationTest : public ThermalTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThermalCalibrationTest, TheTwentyFirstFrameCalibratesTheThresholdFromItsMean) {
    const ThresholdCase c = GetParam();
    framesAre([c](int pass, int) -> std::uint16_t { return pass < 20 ? 40000 : c.word; });
    run(21);
    EXPECT_EQ(check, c.check);
    EXPECT_EQ(count, 21);
}

// 99.7 % of the mean, multiplied first and divided second in double precision, truncated.
INSTANTIATE_TEST_SUITE_P(Means, ThermalCalibrationTest,
                         ::testing::Values(ThresholdCase{46000, 45862}, ThresholdCase{100, 99}));

TEST_F(ThermalTest, TheNewThresholdAppliesFromTheTwentySecondFrameAndIsSetOnce) {
    // 45900 is below 46000 but above the 45762 it calibrates to.
    framesAre([](int pass, int) -> std::uint16_t {
        if (pass < 20) return 50000;
        if (pass < 22) return 45900;
        return 45000;
    });
    run(25);
    for (int pass = 0; pass < 20; ++pass) EXPECT_EQ(passes[pass].led, kGreen) << pass;
    EXPECT_EQ(passes[20].led, kRed);    // still against 46000
    EXPECT_EQ(passes[21].led, kGreen);  // against 45762
    for (int pass = 22; pass < 25; ++pass) EXPECT_EQ(passes[pass].led, kRed) << pass;
    EXPECT_EQ(check, 45762);
    for (int pass = 0; pass < 25; ++pass) EXPECT_EQ(passes[pass].countBefore, pass < 23 ? pass : 23) << pass;
    EXPECT_EQ(count, 23);
}

}  // namespace
