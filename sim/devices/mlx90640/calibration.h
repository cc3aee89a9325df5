#pragma once
// The simulated sensor's EEPROM image and the calibration it decodes to. The image holds one
// plausible sensor: a supply of 3.3 V reads as VDD25, a die at 25 C as VPTAT25, every pixel has
// an offset of about 600 counts made of an average, a row and a column correction and its own
// part, a sensitivity (alpha) of about 1.5e-7 counts per K^4, and an offset drift (Kta) of about
// 0.5 % per kelvin. The decoding is the one the forward model (frame_model.h) inverts.
#include <array>
#include <cstdint>
#include <span>

#include "sim/devices/mlx90640/memory_map.h"

namespace sim::mlx90640 {

using Eeprom = std::array<std::uint16_t, kEepromWords>;

// The image of a sensor answering at 7-bit `address`, with the power-on control value 0x1901.
Eeprom eepromImage(std::uint8_t address);

struct Calibration {
    double kvdd;     // counts of VDDpix per volt
    double vdd25;    // VDDpix at 3.3 V
    double kvPtat;   // PTAT supply dependence, per volt
    double ktPtat;   // PTAT counts per kelvin
    double vptat25;  // VPTATart at 25 C
    double alphaPtat;
    unsigned resolution;                       // ADC resolution of the calibration, 0-3 for 16-19 bits
    double gain;                               // the gain word the calibration was made with
    std::array<double, 2> compensationOffset;  // compensation pixel of each subpage
    std::array<double, kPixels> offset;
    std::array<double, kPixels> alpha;
    std::array<double, kPixels> kta;  // offset drift per kelvin of the die
    std::array<double, kPixels> kv;   // offset drift per volt of the supply
};

Calibration decodeCalibration(std::span<const std::uint16_t, kEepromWords> eeprom);

inline constexpr std::uint16_t eepromWord(const Eeprom& eeprom, std::uint16_t address) {
    return eeprom[address - kEepromStart];
}

}  // namespace sim::mlx90640
