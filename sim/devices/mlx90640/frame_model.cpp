/*
 * Turns temperatures into the signed words the sensor reports, and a pixel word back into an
 * object temperature. pixelWord and objectCelsius use the same drifted offset, so a change to one
 * must be made in the other or the round trip breaks. auxWords solves the supply and ambient
 * decoding backwards from the same Calibration. No state is kept between calls, and each word
 * produced passes through saturate.
 */
#include "sim/devices/mlx90640/frame_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim::mlx90640 {

namespace {

constexpr double kKelvin = 273.15;
constexpr double kCalibrationAmbient = 25.0;
constexpr double kPtatScale = 262144.0;  // 2^18
// The base-emitter voltage word at 25 C and its fall per kelvin of the die.
constexpr double kVbe25 = 19500.0;
constexpr double kVbePerKelvin = -40.0;

// Clamping comes before the cast because converting a double outside the 16-bit range is
// undefined; 40000 becomes 32767.
std::int16_t saturate(double value) {
    constexpr double low = std::numeric_limits<std::int16_t>::min(), high = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(std::round(value), low, high));
}

double fourth(double celsius) { return std::pow(celsius + kKelvin, 4); }

}  // namespace

std::int16_t pixelWord(const Calibration& c, unsigned pixel, double objectCelsius, double ambientCelsius,
                       double supply) {
    const double offset = c.offset[pixel] * (1 + c.kta[pixel] * (ambientCelsius - kCalibrationAmbient)) *
                          (1 + c.kv[pixel] * (supply - kNominalSupply));
    // With an alpha of 1.5e-7, an object at 35 C and an ambient of 25 C, this adds about 167
    // counts to the offset.
    return saturate(offset + c.alpha[pixel] * (fourth(objectCelsius) - fourth(ambientCelsius)));
}

std::optional<double> objectCelsius(const Calibration& c, unsigned pixel, std::int16_t word, double ambientCelsius,
                                    double supply) {
    const double offset = c.offset[pixel] * (1 + c.kta[pixel] * (ambientCelsius - kCalibrationAmbient)) *
                          (1 + c.kv[pixel] * (supply - kNominalSupply));
    const double toFourth = (word - offset) / c.alpha[pixel] + fourth(ambientCelsius);
    // Written as a negation so that NaN is refused too, before the fourth root is taken.
    if (!(toFourth > 0)) return std::nullopt;
    return std::pow(toFourth, 0.25) - kKelvin;
}

AuxWords auxWords(const Calibration& c, double ambientCelsius, unsigned resolution, double supply) {
    AuxWords aux{};
    // Vdd = (correction x VDDpix - VDD25) / Kvdd + 3.3 with correction = 2^ResEE / 2^ResREG.
    const double correction = std::ldexp(1.0, static_cast<int>(c.resolution) - static_cast<int>(resolution));
    // A calibration at code 2 read at code 3 gives a correction of 0.5, so the word doubles.
    aux.vddPix = saturate((c.kvdd * (supply - kNominalSupply) + c.vdd25) / correction);
    // Ta = (VPTATart / (1 + KvPTAT dV) - VPTAT25) / KtPTAT + 25 with
    // VPTATart = VPTAT / (VPTAT x alphaPTAT + Vbe) x 2^18, solved for VPTAT at the given Vbe.
    const double vbe = kVbe25 + kVbePerKelvin * (ambientCelsius - kCalibrationAmbient);
    const double art =
        ((ambientCelsius - kCalibrationAmbient) * c.ktPtat + c.vptat25) * (1 + c.kvPtat * (supply - kNominalSupply));
    aux.taVbe = saturate(vbe);
    aux.taPtat = saturate(art * vbe / (kPtatScale - c.alphaPtat * art));
    aux.gain = saturate(c.gain);
    aux.compensation[0] = saturate(c.compensationOffset[0]);
    aux.compensation[1] = saturate(c.compensationOffset[1]);
    return aux;
}

}  // namespace sim::mlx90640
