#pragma once
// The MLX90640's memory as its I2C interface addresses it: 16-bit words at 16-bit addresses.
#include <cstdint>

namespace sim::mlx90640 {

inline constexpr unsigned kRows = 24;
inline constexpr unsigned kColumns = 32;
inline constexpr unsigned kPixels = kRows * kColumns;

inline constexpr std::uint16_t kRomStart = 0x0000;  // 0x0000-0x03FF
inline constexpr std::uint16_t kRomEnd = 0x0400;
inline constexpr std::uint16_t kRamStart = 0x0400;  // 0x0400-0x073F
inline constexpr std::uint16_t kRamWords = 832;
inline constexpr std::uint16_t kEepromStart = 0x2400;  // 0x2400-0x273F
inline constexpr std::uint16_t kEepromWords = 832;
inline constexpr std::uint16_t kRegistersStart = 0x8000;  // 0x8000-0x8016
inline constexpr std::uint16_t kRegistersEnd = 0x8017;

// RAM: pixel (row r, column c) at kRamStart + 32 r + c, then the auxiliary words. Each subpage's
// measurement writes its own row of them: subpage 0 the row at 0x0700, subpage 1 the one at 0x0720.
inline constexpr std::uint16_t kTaVbe = 0x0700;
inline constexpr std::uint16_t kCompensationPixel0 = 0x0708;
inline constexpr std::uint16_t kGain = 0x070A;
inline constexpr std::uint16_t kTaPtat = 0x0720;
inline constexpr std::uint16_t kCompensationPixel1 = 0x0728;
inline constexpr std::uint16_t kVddPix = 0x072A;
inline constexpr std::uint16_t kAuxRow0 = 0x0700;
inline constexpr std::uint16_t kAuxRow1 = 0x0720;
inline constexpr std::uint16_t kAuxRowWords = 0x20;

// Registers.
inline constexpr std::uint16_t kStatus = 0x8000;
inline constexpr std::uint16_t kControl1 = 0x800D;
inline constexpr std::uint16_t kI2cConfig = 0x800F;

inline constexpr std::uint16_t kStatusSubpageMask = 0x0007;  // the subpage last measured
inline constexpr std::uint16_t kStatusNewData = 1u << 3;     // set by the sensor, cleared by the host
inline constexpr std::uint16_t kStatusOverwrite = 1u << 4;   // new data may overwrite data not yet read
inline constexpr std::uint16_t kStatusStart = 1u << 5;       // start a measurement
inline constexpr std::uint16_t kStatusWritable = kStatusNewData | kStatusOverwrite | kStatusStart;

inline constexpr std::uint16_t kControlSubpageMode = 1u << 0;
inline constexpr std::uint16_t kControlDataHold = 1u << 2;
inline constexpr std::uint16_t kControlSubpageRepeat = 1u << 3;
inline constexpr unsigned kControlSubpageShift = 4;  // bits 6:4, the subpage measured on repeat
inline constexpr std::uint16_t kControlSubpageField = 0x7;
inline constexpr unsigned kControlRefreshShift = 7;  // bits 9:7: 0.5 Hz x 2^n
inline constexpr std::uint16_t kControlRefreshField = 0x7;
inline constexpr unsigned kControlResolutionShift = 10;  // bits 11:10: 16 + n bits
inline constexpr std::uint16_t kControlResolutionField = 0x3;
inline constexpr std::uint16_t kControlChessPattern = 1u << 12;

// EEPROM words by address.
inline constexpr std::uint16_t kEeControl1 = 0x240C;  // the control register's power-on value
inline constexpr std::uint16_t kEeI2cConfig = 0x240E;
inline constexpr std::uint16_t kEeI2cAddress = 0x240F;  // bits 7:0 the 7-bit address
inline constexpr std::uint16_t kEeScaleOcc = 0x2410;  // alphaPTAT 15:12, offset scales row 11:8, column 7:4, pixel 3:0
inline constexpr std::uint16_t kEeOffsetAverage = 0x2411;
inline constexpr std::uint16_t kEeOccRows = 0x2412;     // 24 signed nibbles, row 0 in bits 3:0 of the first word
inline constexpr std::uint16_t kEeOccColumns = 0x2418;  // 32 signed nibbles
inline constexpr std::uint16_t kEeScaleAcc = 0x2420;    // alpha scale - 30 in 15:12, row 11:8, column 7:4, pixel 3:0
inline constexpr std::uint16_t kEeAlphaReference = 0x2421;
inline constexpr std::uint16_t kEeAccRows = 0x2422;  // alpha corrections, nibbles as the offset ones
inline constexpr std::uint16_t kEeAccColumns = 0x2428;
inline constexpr std::uint16_t kEeGain = 0x2430;
inline constexpr std::uint16_t kEeVptat25 = 0x2431;
inline constexpr std::uint16_t kEePtat = 0x2432;  // KvPTAT 15:10, KtPTAT 9:0
inline constexpr std::uint16_t kEeVdd = 0x2433;   // Kvdd 15:8, VDD25 7:0
inline constexpr std::uint16_t kEeKv = 0x2434;    // Kv in nibbles by the Kta word's parities, the first in 15:12
// Kta by row and column parity, counting from 1: 0x2436 odd rows (odd columns 15:8, even 7:0),
// 0x2437 even rows (the same).
inline constexpr std::uint16_t kEeKtaOddRows = 0x2436;
inline constexpr std::uint16_t kEeKtaEvenRows = 0x2437;
inline constexpr std::uint16_t kEeScales =
    0x2438;  // resolution 13:12, Kv scale 11:8, Kta scale 1 - 8 in 7:4, Kta scale 2 3:0
inline constexpr std::uint16_t kEeCompensationOffset = 0x243A;  // subpage 0 offset 9:0, subpage 1 delta 15:10
inline constexpr std::uint16_t kEePixels = 0x2440;  // one word a pixel: offset 15:10, alpha 9:4, Kta 3:1, outlier 0

inline constexpr std::uint16_t kPowerOnStatus = 0x0000;

}  // namespace sim::mlx90640
