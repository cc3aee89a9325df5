#pragma once
// The MLX90640's memory map and register bits, as word addresses on the bus.
#include <cstdint>

inline constexpr std::uint16_t MLX90640_RAM_START = 0x0400;
inline constexpr std::uint16_t MLX90640_RAM_WORDS = 832;  // 0x0400-0x073F
inline constexpr std::uint16_t MLX90640_EEPROM_START = 0x2400;
inline constexpr std::uint16_t MLX90640_EEPROM_WORDS = 832;  // 0x2400-0x273F

inline constexpr std::uint16_t MLX90640_STATUS = 0x8000;      // status register
inline constexpr std::uint16_t MLX90640_CONTROL1 = 0x800D;    // control register 1
inline constexpr std::uint16_t MLX90640_I2C_CONFIG = 0x800F;  // I2C configuration register

// Status register.
inline constexpr std::uint16_t STATUS_SUBPAGE_MASK = 0x0007;   // subpage last measured
inline constexpr std::uint16_t STATUS_NEW_DATA = 1u << 3;      // set by the sensor, cleared by writing 0
inline constexpr std::uint16_t STATUS_OVERWRITE_EN = 1u << 4;  // a new subpage may overwrite unread data
inline constexpr std::uint16_t STATUS_START_MEAS = 1u << 5;    // starts a measurement in step mode

// Control register 1.
inline constexpr std::uint16_t CONTROL1_SUBPAGE_MODE = 1u << 0;
inline constexpr std::uint16_t CONTROL1_REFRESH_SHIFT = 7;  // bits 9:7, 0.5 Hz x 2^n
inline constexpr std::uint16_t CONTROL1_REFRESH_MASK = 0x7;
inline constexpr std::uint16_t CONTROL1_RESOLUTION_SHIFT = 10;  // bits 11:10, 16 + n bits
inline constexpr std::uint16_t CONTROL1_RESOLUTION_MASK = 0x3;
inline constexpr std::uint16_t CONTROL1_PATTERN_SHIFT = 12;  // bit 12: 1 chess reading pattern, 0 interleaved
inline constexpr std::uint16_t CONTROL1_PATTERN_MASK = 0x1;

// RAM words beside the 768 pixels (pixel row r, column c at 0x0400 + 32 r + c).
inline constexpr std::uint16_t MLX90640_RAM_TA_VBE = 0x0700;
inline constexpr std::uint16_t MLX90640_RAM_CP_SUBPAGE0 = 0x0708;
inline constexpr std::uint16_t MLX90640_RAM_GAIN = 0x070A;
inline constexpr std::uint16_t MLX90640_RAM_TA_PTAT = 0x0720;
inline constexpr std::uint16_t MLX90640_RAM_CP_SUBPAGE1 = 0x0728;
inline constexpr std::uint16_t MLX90640_RAM_VDD_PIX = 0x072A;

// EEPROM calibration words and their fields.
inline constexpr std::uint16_t EE_ALPHA_PTAT = 0x2410;  // bits 15:12
inline constexpr std::uint16_t EE_VPTAT25 = 0x2431;     // signed word
inline constexpr std::uint16_t EE_PTAT = 0x2432;        // KvPTAT bits 15:10, KtPTAT bits 9:0, both signed
inline constexpr std::uint16_t EE_VDD = 0x2433;         // Kvdd signed high byte, VDD25 low byte
inline constexpr std::uint16_t EE_RESOLUTION = 0x2438;  // resolution of the calibration, bits 13:12
inline constexpr std::uint16_t EE_RESOLUTION_SHIFT = 12;
inline constexpr std::uint16_t EE_RESOLUTION_MASK = 0x3;
