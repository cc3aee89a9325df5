#pragma once
// Our MLX90640 library: EEPROM dump and calibration, frame acquisition, supply voltage and
// ambient temperature. It reaches the sensor only through the bus operations of i2c_driver.h
// and keeps nothing between calls. A negative integer result is a bus failure: the bus
// operation's code, negated where it was positive.
#include <cstdint>

inline constexpr int MLX90640_PIXELS = 768;
// The frame: RAM words 0x0400-0x073F (pixels first), then control register 1 and the subpage.
inline constexpr int MLX90640_FRAME_WORDS = 834;
inline constexpr int MLX90640_FRAME_CONTROL = 832;
inline constexpr int MLX90640_FRAME_SUBPAGE = 833;

// What the supply voltage and the ambient temperature need from the EEPROM.
struct paramsMLX90640 {
    std::int16_t kVdd;     // supply sensitivity, per volt
    std::int16_t vdd25;    // VDDpix at 25 degrees C and 3.3 V
    float KvPTAT;          // PTAT supply sensitivity
    float KtPTAT;          // PTAT temperature sensitivity
    std::int16_t vPTAT25;  // PTAT at 25 degrees C
    float alphaPTAT;
    std::uint8_t resolutionEE;  // ADC resolution (0-3: 16-19 bit) the calibration was made at
};

// Reads the 832 EEPROM words from 0x2400 into eeData. 0 or a bus failure.
int MLX90640_DumpEE(std::uint8_t slaveAddr, std::uint16_t* eeData);
// Fills mlx90640 from the EEPROM image; -1 for an image whose sensitivities are zero (a blank
// EEPROM), which would divide by zero, else 0.
int MLX90640_ExtractParameters(const std::uint16_t* eeData, paramsMLX90640* mlx90640);
// Control register 1's refresh rate code (0: 0.5 Hz ... 7: 64 Hz), or a bus failure.
int MLX90640_GetRefreshRate(std::uint8_t slaveAddr);
// Control register 1's reading pattern: 1 chess, 0 interleaved; or a bus failure.
int MLX90640_GetCurMode(std::uint8_t slaveAddr);
// Discards the subpage waiting, if any, and waits until the next one is measured. 0 or a bus failure.
int MLX90640_SynchFrame(std::uint8_t slaveAddr);
// Starts a measurement (the step mode's start bit). 0 or a bus failure.
int MLX90640_TriggerMeasurement(std::uint8_t slaveAddr);
// Waits for a newly measured subpage, reads the RAM, control register 1 and the subpage number
// into frameData (834 words) and hands the subpage back to the sensor. The subpage (0 or 1), or
// a bus failure.
int MLX90640_GetFrameData(std::uint8_t slaveAddr, std::int16_t* frameData);
// Supply voltage in volts from a frame.
float MLX90640_GetVdd(const std::int16_t* frameData, const paramsMLX90640* params);
// Ambient temperature in degrees C from a frame whose two subpages' auxiliary words are current.
float MLX90640_GetTa(const std::int16_t* frameData, const paramsMLX90640* params);
