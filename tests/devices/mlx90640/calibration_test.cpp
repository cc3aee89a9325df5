// The sensor's EEPROM image and the forward model: the calibration fields decode to plausible
// values by the datasheet's formulas, the auxiliary words decode back to the supply and the
// ambient, and the pixel words follow the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sim/devices/mlx90640/calibration.h"
#include "sim/devices/mlx90640/frame_model.h"
#include "sim/devices/mlx90640/scene.h"

namespace sim::mlx90640 {
namespace {

// Works out by hand what the calibration decoder and the frame model should yield, and compares
// the two. The fixture makes one EEPROM image and decodes it once; its tests read raw words of
// that image beside the decoded values, and turn modelled words back into a supply voltage and
// temperatures. Fields narrower than a word go through signedBits, which masks the low bits and
// reads them as two's complement. The scene tests at the end need no image: they check which
// pixels a hot spot covers and which temperature texts are accepted.
int signedBits(unsigned value, unsigned bits) {
    const int v = static_cast<int>(value & ((1u << bits) - 1));
    // With 4 bits, 7 stays 7, while 15 is at least 8 and becomes 15 - 16 = -1.
    return v >= (1 << (bits - 1)) ? v - (1 << bits) : v;
}

class CalibrationTest : public ::testing::Test {
protected:
    std::uint16_t ee(std::uint16_t address) const { return eepromWord(image, address); }
    // The image has to be declared before the calibration: members are initialised in order of
    // declaration, and the calibration is decoded from it.
    const Eeprom image = eepromImage(0x33);
    const Calibration calibration = decodeCalibration(image);
};

// Each field as the datasheet's formula reads it from the word, against the range a real sensor has.
TEST_F(CalibrationTest, FieldsDecodeToPlausibleValues) {
    struct Field {
        const char* name;
        double value;
        double low, high;
    };
    // Both words are shared by two fields: 0x2433 is split into two bytes, 0x2432 into 6 upper and
    // 10 lower bits.
    const std::uint16_t vdd = ee(0x2433), ptat = ee(0x2432);
    const Field fields[] = {
        {"Kvdd", signedBits(vdd >> 8, 8) * 32.0, -4000, -2500},
        {"VDD25", ((vdd & 0xFF) - 256) * 32.0 - 8192, -14000, -11000},
        {"KvPTAT", signedBits(ptat >> 10, 6) / 4096.0, 0.002, 0.008},
        {"KtPTAT", signedBits(ptat, 10) / 8.0, 40, 45},
        {"VPTAT25", static_cast<double>(static_cast<std::int16_t>(ee(0x2431))), 11500, 13000},
        {"alphaPTAT", (ee(0x2410) >> 12) / 4.0 + 8, 8, 12},
        {"resolution", static_cast<double>((ee(0x2438) >> 12) & 3), 2, 2},
    };
    // The ranges catch an image that decodes consistently but describes no real sensor. The
    // resolution has equal bounds, so it must be exactly 2.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_GE(f.value, f.low);
        EXPECT_LE(f.value, f.high);
    }
    // The indexes follow the order of the rows above, so a row inserted there shifts every
    // comparison after it.
    EXPECT_DOUBLE_EQ(calibration.kvdd, fields[0].value);
    EXPECT_DOUBLE_EQ(calibration.vdd25, fields[1].value);
    EXPECT_DOUBLE_EQ(calibration.kvPtat, fields[2].value);
    EXPECT_DOUBLE_EQ(calibration.ktPtat, fields[3].value);
    EXPECT_DOUBLE_EQ(calibration.vptat25, fields[4].value);
    EXPECT_DOUBLE_EQ(calibration.alphaPtat, fields[5].value);
    EXPECT_EQ(ee(0x240C), 0x1901) << "control register power-on value";
    EXPECT_EQ(ee(0x240F), 0xBE33) << "I2C address word";
    // The I2C address sits in the low byte of its word, so an image made for 0x35 differs from
    // 0xBE33 just there.
    EXPECT_EQ(eepromWord(eepromImage(0x35), 0x240F), 0xBE35);
}

TEST_F(CalibrationTest, PixelsHaveSpreadOffsetsAndSensitivities) {
    // The extremes start far outside any plausible offset, so the first pixel replaces both.
    double lowest = 1e9, highest = -1e9, sum = 0;
    for (unsigned p = 0; p < kPixels; ++p) {
        lowest = std::min(lowest, calibration.offset[p]);
        highest = std::max(highest, calibration.offset[p]);
        sum += calibration.offset[p];
        EXPECT_GT(calibration.alpha[p], 1.2e-7);
        EXPECT_LT(calibration.alpha[p], 1.8e-7);
        EXPECT_NEAR(calibration.kta[p], 0.005, 0.001);
    }
    EXPECT_NEAR(sum / kPixels, 600, 30);
    // The two bounds together ask for pixels that differ visibly, by more than 40, but stay within
    // 300 of one another.
    EXPECT_LT(highest - lowest, 300);
    EXPECT_GT(highest - lowest, 40) << "every pixel its own offset";
    // The offset of pixel 0 from its parts: average, row 0, column 0 and its own 6-bit field.
    const int row0 = signedBits(ee(0x2412), 4), column0 = signedBits(ee(0x2418), 4);
    const int own = signedBits(ee(0x2440) >> 10, 6);
    // The row and column parts count in steps of 4 and the pixel's own part in steps of 1: a row
    // field of 3 adds 12, an own field of 3 adds 3.
    EXPECT_DOUBLE_EQ(calibration.offset[0], static_cast<std::int16_t>(ee(0x2411)) + row0 * 4 + column0 * 4 + own);
}

// Vdd and Ta by the datasheet's formulas from the auxiliary words the model writes.
TEST_F(CalibrationTest, AuxiliaryWordsGiveTheSupplyAndTheAmbient) {
    struct Case {
        double ambient;
        unsigned resolution;  // of the control register
    };
    const Case cases[] = {{25, 2}, {0, 2}, {40.5, 2}, {-20, 2}, {85, 2}, {25, 0}, {30, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ambient " + std::to_string(c.ambient) + " resolution " + std::to_string(c.resolution));
        const AuxWords aux = auxWords(calibration, c.ambient, c.resolution);
        // Brings a word taken at another resolution to the scale of the calibration: with 2 in the
        // EEPROM, a control setting of 0 gives 4 / 1 = 4 and a setting of 3 gives 4 / 8 = 0.5.
        const double correction = std::pow(2.0, calibration.resolution) / std::pow(2.0, c.resolution);
        // dv is the supply's deviation from 3.3 V, so the modelled supply must come out as no
        // deviation at all. The ambient below needs it too.
        const double dv = (correction * aux.vddPix - calibration.vdd25) / calibration.kvdd;
        EXPECT_NEAR(dv + 3.3, 3.3, 0.001);
        const double vptat = aux.taPtat, vbe = aux.taVbe;
        const double art = vptat / (vptat * calibration.alphaPtat + vbe) * 262144.0;
        // The division takes out the supply's influence. What is left is linear in the
        // temperature, with VPTAT25 as its value at 25 C.
        const double ta = (art / (1 + calibration.kvPtat * dv) - calibration.vptat25) / calibration.ktPtat + 25;
        EXPECT_NEAR(ta, c.ambient, 0.1);
        EXPECT_EQ(aux.gain, static_cast<std::int16_t>(ee(0x2430))) << "the calibration's gain: Kgain 1";
    }
}

TEST_F(CalibrationTest, PixelWordsFollowTheObjectTemperature) {
    // Row 12, column 16, near the middle of the 24 by 32 array: pixel 400.
    const unsigned pixel = 12 * 32 + 16;
    // An object as warm as the ambient adds no net radiation, and at 25 C the offset has not
    // drifted, so the bare offset remains.
    const int atAmbient = pixelWord(calibration, pixel, 25, 25);
    EXPECT_EQ(atAmbient, static_cast<int>(std::lround(calibration.offset[pixel])));
    int previous = pixelWord(calibration, pixel, -40, 25);
    for (const double object : {0.0, 20.0, 30.0, 45.0, 100.0, 300.0}) {
        const int word = pixelWord(calibration, pixel, object, 25);
        EXPECT_GT(word, previous) << "hotter reads larger at " << object << " C";
        previous = word;
    }
    // The inverse: To = (Vir / alpha + Ta^4)^(1/4) with Vir the word less the drifted offset.
    const double ambient = 22.0, object = 45.0;
    // The drift is counted from 25 C: at 22 C and a kta of about 0.005 the factor is 1 - 3 * 0.005
    // = 0.985.
    const double offset = calibration.offset[pixel] * (1 + calibration.kta[pixel] * (ambient - 25));
    const double vir = pixelWord(calibration, pixel, object, ambient) - offset;
    // The fourth powers hold for absolute temperatures, hence the 273.15 added before and taken
    // off after.
    const double to = std::pow(vir / calibration.alpha[pixel] + std::pow(ambient + 273.15, 4), 0.25) - 273.15;
    EXPECT_NEAR(to, object, 0.2);
    // objectCelsius is that inverse, for every pixel and over the range a scene may have.
    for (const unsigned p : {0u, pixel, kPixels - 1})
        for (const double t : {-40.0, 0.0, 25.0, 45.0, 100.0}) {
            const auto back = objectCelsius(calibration, p, pixelWord(calibration, p, t, ambient), ambient);
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(back.has_value()) << t;
            EXPECT_NEAR(*back, t, 0.5) << "pixel " << p << " at " << t << " C";
        }
    // Such a word makes the sum under the fourth root negative, so there is no temperature to
    // return.
    EXPECT_EQ(objectCelsius(calibration, pixel, -32768, ambient), std::nullopt) << "colder than anything";
}

TEST(SceneTest, HotSpotIsADiscOfPixels) {
    Scene scene;
    scene.ambient = 20;
    // Row 5, column 10, 40 C, radius 2. (7, 10) lies at a distance of exactly 2 and still belongs
    // to the disc; (7, 11) lies at the root of 5, about 2.24, and does not.
    scene.hotspot = {5, 10, 40, 2};
    EXPECT_EQ(scene.objectTemperature(5, 10), 40);
    EXPECT_EQ(scene.objectTemperature(7, 10), 40);
    EXPECT_EQ(scene.objectTemperature(6, 11), 40);
    EXPECT_EQ(scene.objectTemperature(7, 11), 20);
    EXPECT_EQ(scene.objectTemperature(0, 0), 20);
}

TEST(SceneTest, ParsesTemperatures) {
    // The limits -40 and 300 themselves are accepted. nan needs a row of its own because it
    // compares false with both limits, so a check for too low or too high would let it pass.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"45C", 45.0},          {"-5.5C", -5.5},        {"25", 25.0},          {"25c", 25.0},
        {"300C", 300.0},        {"-40C", -40.0},        {"", std::nullopt},    {"C", std::nullopt},
        {"45F", std::nullopt},  {"301C", std::nullopt}, {"-41", std::nullopt}, {"4 5C", std::nullopt},
        {"nanC", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseCelsius(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace sim::mlx90640
