// Our MLX90640 library against a scripted sensor on the host board's fake I2C3 master: what it
// reads and writes on the bus, the frame it assembles, the calibration fields it decodes and
// the supply voltage and ambient temperature it computes from them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mlx90640/i2c_driver.h"
#include "platform/mlx90640/mlx90640_api.h"
#include "sim/host/host_board.h"
#include "tests/firmware/fake_i2c_master.h"
#include "tests/firmware/fake_mlx90640.h"
#include "tests/firmware/returning_call.h"

namespace {

using test::FakeMlx90640;
using Transfer = FakeMlx90640::Transfer;

class Mlx90640ApiTest : public ::testing::Test {
protected:
    static constexpr std::uint8_t kSensor = FakeMlx90640::kAddress;
    static constexpr std::uint64_t kStuckAfter = 1'000'000;

    void SetUp() override {
        master.attach(sensor);
        MLX90640_I2CInit();
    }

    template <typename Routine>
    auto call(Routine routine) {
        return test::returningCall(host, routine, kStuckAfter);
    }

    // The transfers since the last call of this, each read of the status register as one entry.
    std::vector<Transfer> transfers() {
        std::vector<Transfer> t = sensor.transfers();
        sensor.clearTransfers();
        return t;
    }

    sim::HostBoard host;
    test::FakeI2cMaster master{host};
    FakeMlx90640 sensor;
};

TEST_F(Mlx90640ApiTest, DumpEEReadsTheWholeEepromInOneTransfer) {
    for (std::uint16_t i = 0; i < 832; ++i) sensor.word(0x2400 + i) = static_cast<std::uint16_t>(0x8000 + 7 * i);
    std::uint16_t ee[834] = {};
    ee[832] = ee[833] = 0xEEEE;
    EXPECT_EQ(call([&] { return MLX90640_DumpEE(kSensor, ee); }), 0);
    for (std::uint16_t i = 0; i < 832; ++i) ASSERT_EQ(ee[i], 0x8000 + 7 * i) << "word " << i;
    EXPECT_EQ(ee[832], 0xEEEE);
    const std::vector<Transfer> t = transfers();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].read);
    EXPECT_EQ(t[0].address, 0x2400);
    EXPECT_EQ(t[0].words.size(), 832u);
}

TEST_F(Mlx90640ApiTest, RefreshRateAndModeComeFromControlRegister1) {
    struct Case {
        std::uint16_t control;
        int refreshRate;
        int mode;
    };
    const Case cases[] = {{0x1901, 2, 1}, {0x0A80, 5, 0}, {0x1F80, 7, 1}, {0x0001, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control 0x" << std::hex << c.control);
        sensor.word(0x800D) = c.control;
        EXPECT_EQ(call([] { return MLX90640_GetRefreshRate(kSensor); }), c.refreshRate);
        EXPECT_EQ(call([] { return MLX90640_GetCurMode(kSensor); }), c.mode);
    }
}

// The sensor refreshes the RAM with every measurement: word i of measurement n holds n * 1000 + i.
void numberedWords(int n, std::uint16_t* ram) {
    for (int i = 0; i < 832; ++i) ram[i] = static_cast<std::uint16_t>(n * 1000 + i);
}

TEST_F(Mlx90640ApiTest, GetFrameDataWaitsForNewDataReadsTheFrameAndHandsTheSubpageBack) {
    sensor.setMeasure(numberedWords);
    sensor.setReadsPerMeasurement(3);
    // Measurement 0 is there at the first look.
    std::int16_t frame[835] = {};
    frame[834] = 0x5555;
    EXPECT_EQ(call([&] { return MLX90640_GetFrameData(kSensor, frame); }), 0);
    std::vector<Transfer> t = transfers();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], (Transfer{true, 0x8000, {0x0008}}));  // new data, subpage 0
    EXPECT_EQ(t[1].address, 0x0400);
    EXPECT_EQ(t[1].words.size(), 832u);
    EXPECT_EQ(t[2], (Transfer{true, 0x800D, {0x1901}}));
    EXPECT_EQ(t[3], (Transfer{false, 0x8000, {0x0000}}));  // the flag cleared
    for (int i = 0; i < 832; ++i) ASSERT_EQ(frame[i], i) << "word " << i;
    EXPECT_EQ(frame[832], 0x1901);
    EXPECT_EQ(frame[833], 0);
    EXPECT_EQ(frame[834], 0x5555);

    // The next subpage needs three status reads; the frame is the new measurement's.
    EXPECT_EQ(call([&] { return MLX90640_GetFrameData(kSensor, frame); }), 1);
    t = transfers();
    ASSERT_EQ(t.size(), 6u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t[i], (Transfer{true, 0x8000, {0x0000}})) << "poll " << i;
    EXPECT_EQ(t[2], (Transfer{true, 0x8000, {0x0009}}));
    EXPECT_EQ(t[5], (Transfer{false, 0x8000, {0x0000}}));
    for (int i = 0; i < 832; ++i) ASSERT_EQ(frame[i], 1000 + i) << "word " << i;
    EXPECT_EQ(frame[833], 1);
}

TEST_F(Mlx90640ApiTest, FrameWordsKeepTheirSign) {
    sensor.setMeasure([](int, std::uint16_t* ram) {
        ram[0] = 0xFFFF;
        ram[1] = 0x8000;
        ram[2] = 0x7FFF;
    });
    std::int16_t frame[834] = {};
    call([&] { return MLX90640_GetFrameData(kSensor, frame); });
    EXPECT_EQ(frame[0], -1);
    EXPECT_EQ(frame[1], -32768);
    EXPECT_EQ(frame[2], 32767);
}

TEST_F(Mlx90640ApiTest, GetFrameDataKeepsTheOverwriteSettingWhenClearingTheFlag) {
    sensor.word(0x8000) = 0x0018;  // overwrite enabled, new data in subpage 0
    std::int16_t frame[834] = {};
    call([&] { return MLX90640_GetFrameData(kSensor, frame); });
    EXPECT_EQ(transfers().back(), (Transfer{false, 0x8000, {0x0010}}));
}

TEST_F(Mlx90640ApiTest, SynchFrameDiscardsTheWaitingSubpageAndWaitsForTheNext) {
    EXPECT_EQ(call([] { return MLX90640_SynchFrame(kSensor); }), 0);
    EXPECT_EQ(sensor.measurements(), 2);
    const std::vector<Transfer> t = transfers();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], (Transfer{true, 0x8000, {0x0008}}));
    EXPECT_EQ(t[1], (Transfer{false, 0x8000, {0x0000}}));
    EXPECT_EQ(t.back(), (Transfer{true, 0x8000, {0x0009}}));  // subpage 1 is new, and stays so
    EXPECT_EQ(sensor.word(0x8000), 0x0009);
}

TEST_F(Mlx90640ApiTest, TriggerMeasurementSetsTheStartBit) {
    EXPECT_EQ(call([] { return MLX90640_TriggerMeasurement(kSensor); }), 0);
    const std::vector<Transfer> t = transfers();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], (Transfer{false, 0x8000, {0x0020}}));
}

// A bus failure comes back negated; a call gives up at the first one.
TEST_F(Mlx90640ApiTest, BusFailuresComeBackNegative) {
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"DumpEE",
         [] {
             static std::uint16_t ee[832];
             return MLX90640_DumpEE(kSensor, ee);
         }},
        {"GetRefreshRate", [] { return MLX90640_GetRefreshRate(kSensor); }},
        {"GetCurMode", [] { return MLX90640_GetCurMode(kSensor); }},
        {"SynchFrame", [] { return MLX90640_SynchFrame(kSensor); }},
        {"TriggerMeasurement", [] { return MLX90640_TriggerMeasurement(kSensor); }},
        {"GetFrameData",
         [] {
             static std::int16_t frame[834];
             return MLX90640_GetFrameData(kSensor, frame);
         }},
    };
    struct Failure {
        const char* name;
        bool absent;
        std::optional<unsigned> nackedByte;
        int result;
    };
    const Failure failures[] = {{"sensor absent", true, {}, -6}, {"word address refused", false, 0, -10}};
    for (const Failure& f : failures) {
        sensor.setAbsent(f.absent);
        sensor.nackWrittenByte(f.nackedByte);
        for (const auto& [name, c] : calls) {
            SCOPED_TRACE(std::string(f.name) + ", " + name);
            const std::size_t commands = master.commands().size();
            EXPECT_EQ(call(c), f.result);
            EXPECT_LE(master.commands().size() - commands, 2u);
        }
    }
}

// EEPROM words the supply voltage and ambient temperature rest on.
struct Calibration {
    std::uint16_t alphaPtat;   // 0x2410
    std::uint16_t vptat25;     // 0x2431
    std::uint16_t ptat;        // 0x2432
    std::uint16_t vdd;         // 0x2433
    std::uint16_t resolution;  // 0x2438
};

void fill(std::uint16_t* ee, const Calibration& c) {
    ee[0x10] = c.alphaPtat;
    ee[0x31] = c.vptat25;
    ee[0x32] = c.ptat;
    ee[0x33] = c.vdd;
    ee[0x38] = c.resolution;
}

// Kvdd -99 x 32, VDD25 (0x68 - 256) x 32 - 8192, KvPTAT 22 / 4096, KtPTAT 338 / 8, VPTAT25 12273,
// alphaPTAT 4 / 4 + 8, calibrated at resolution 2.
constexpr Calibration kTypical = {0x4210, 12273, 0x5952, 0x9D68, 0x2363};

TEST(Mlx90640ParametersTest, ExtractParametersDecodesTheCalibrationFields) {
    struct Case {
        const char* name;
        Calibration words;
        paramsMLX90640 expected;
    };
    const Case cases[] = {
        {"typical", kTypical, {-3168, -13056, 22.0f / 4096, 42.25f, 12273, 9.0f, 2}},
        {"field limits",
         {0xF000, 0x8000, 0xFFFF, 0x7F00, 0x3000},
         {4064, -16384, -1.0f / 4096, -0.125f, -32768, 11.75f, 3}},
        {"signs flip",
         {0x0FFF, 0x7FFF, 0x81FF, 0x80FF, 0xCFFF},
         {-4096, -8224, -32.0f / 4096, 63.875f, 32767, 8.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t ee[832] = {};
        fill(ee, c.words);
        paramsMLX90640 p{};
        EXPECT_EQ(MLX90640_ExtractParameters(ee, &p), 0);
        EXPECT_EQ(p.kVdd, c.expected.kVdd);
        EXPECT_EQ(p.vdd25, c.expected.vdd25);
        EXPECT_EQ(p.KvPTAT, c.expected.KvPTAT);
        EXPECT_EQ(p.KtPTAT, c.expected.KtPTAT);
        EXPECT_EQ(p.vPTAT25, c.expected.vPTAT25);
        EXPECT_EQ(p.alphaPTAT, c.expected.alphaPTAT);
        EXPECT_EQ(p.resolutionEE, c.expected.resolutionEE);
    }
}

TEST(Mlx90640ParametersTest, ABlankEepromIsRefused) {
    std::uint16_t ee[832] = {};
    paramsMLX90640 p{};
    EXPECT_EQ(MLX90640_ExtractParameters(ee, &p), -1);
    fill(ee, kTypical);
    ee[0x32] = 0x5800;  // KtPTAT 0
    EXPECT_EQ(MLX90640_ExtractParameters(ee, &p), -1);
}

// With kTypical: VDDpix -13848 at the calibration's resolution gives
//   dV = (-13848 - -13056) / -3168 = 0.25, Vdd = 3.55 V;
// Ta_PTAT 1700 and Ta_Vbe 19000 give
//   VPTATart = 1700 / (1700 x 9 + 19000) x 2^18 = 12992.5598
//   Ta = (12992.5598 / (1 + 22 / 4096 x 0.25) - 12273) / 42.25 + 25 = 41.6186 degrees C.
// At resolution 3 VDDpix counts twice as much: -27696 halved is the same -13848.
TEST(Mlx90640ParametersTest, VddAndTaFollowFromTheFrameAndTheCalibration) {
    std::uint16_t ee[832] = {};
    fill(ee, kTypical);
    paramsMLX90640 p{};
    ASSERT_EQ(MLX90640_ExtractParameters(ee, &p), 0);
    struct Case {
        std::int16_t control;
        std::int16_t vddPix;
    };
    const Case cases[] = {{0x1901, -13848}, {0x1D01, -27696}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control 0x" << std::hex << c.control);
        std::int16_t frame[834] = {};
        frame[0x072A - 0x0400] = c.vddPix;
        frame[0x0720 - 0x0400] = 1700;
        frame[0x0700 - 0x0400] = 19000;
        frame[832] = c.control;
        EXPECT_NEAR(MLX90640_GetVdd(frame, &p), 3.55f, 1e-5f);
        EXPECT_NEAR(MLX90640_GetTa(frame, &p), 41.6186f, 1e-3f);
    }
}

}  // namespace
