#pragma once
// The forward model: the raw words the sensor measures of a scene. It inverts the datasheet's
// temperature calculation for an emissivity of 1 with no compensation-pixel and no sensitivity
// drift terms, so that a library that computes the object temperature gets the scene back:
//
//   pixel word = (offset x (1 + Kta (Ta - 25)) x (1 + Kv (Vdd - 3.3)) + alpha x (To^4 - Ta^4)) / Kgain
//
// with To the pixel's object temperature and Ta the ambient, both in kelvin, and the offset,
// alpha, Kta and Kv of the pixel from the EEPROM. Kgain, the EEPROM gain over the gain word the
// sensor reports, is 1: the sensor reports the gain it was calibrated with. So a pixel reads its
// offset (drifting a little with the ambient) when it looks at something at the ambient
// temperature, more when its object is hotter and less when it is colder; the word saturates at
// the ends of a signed 16-bit word. The auxiliary words are those from which Vdd and Ta decode
// back to the supply and the ambient temperature.
#include <cstdint>
#include <optional>

#include "sim/devices/mlx90640/calibration.h"

namespace sim::mlx90640 {

inline constexpr double kNominalSupply = 3.3;  // volts

std::int16_t pixelWord(const Calibration& calibration, unsigned pixel, double objectCelsius, double ambientCelsius,
                       double supply = kNominalSupply);

// The forward model run backwards: the object temperature a pixel word stands for, as a
// library computes it; nullopt for a word no temperature gives (below absolute zero).
std::optional<double> objectCelsius(const Calibration& calibration, unsigned pixel, std::int16_t word,
                                    double ambientCelsius, double supply = kNominalSupply);

struct AuxWords {
    std::int16_t taVbe;
    std::int16_t taPtat;
    std::int16_t vddPix;
    std::int16_t gain;
    std::int16_t compensation[2];  // the compensation pixel of each subpage
};

// At the ADC resolution `resolution` (0-3 for 16-19 bits) of the control register, which scales
// VDDpix against the calibration's resolution.
AuxWords auxWords(const Calibration& calibration, double ambientCelsius, unsigned resolution,
                  double supply = kNominalSupply);

}  // namespace sim::mlx90640
