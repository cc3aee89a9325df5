#pragma once
// thermal's state: the sensor library's buffers and results, the last frame's image, its border
// sums and mean, the LED threshold and the frame count.
#include <cstdint>

#include "platform/mlx90640/mlx90640_api.h"
#include "platform/mlx90640/mlx90640_map.h"

inline constexpr std::uint8_t kSensorAddress = 0x33;
inline constexpr int kImageRows = 24;
inline constexpr int kImageColumns = 32;

extern std::int32_t count;  // frames finished, up to 23
extern std::int32_t check;  // LED threshold in frame-word units, calibrated once
extern float avg2;          // mean word of the last frame

extern std::uint16_t eeMLX90640[MLX90640_EEPROM_WORDS];
extern paramsMLX90640 mlx90640;
extern std::int16_t mlx90640Frame[MLX90640_FRAME_WORDS];
extern std::uint16_t obj_Temperature_Image[kImageRows][kImageColumns];

// Border sums of the last frame (columns 0 and 31 whole, rows 0 and 23 without the corners),
// and their copies.
extern std::uint32_t lrow, rrow, ucol, dcol;
extern std::uint32_t l, r, u, d;

extern float vdd;  // supply voltage of the last frame
extern float tr;   // ambient temperature of the last frame less 8

// The sensor library's results, kept and never examined.
extern std::int32_t sta, status4, curRR, mode, t, status6;
