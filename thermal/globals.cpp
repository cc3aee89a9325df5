/*
 * Storage shared by main's set-up and framePass; check stays at 46000 until the twenty-first pass
 * replaces it.
 */
#include "thermal/globals.h"

std::int32_t count = 0;
std::int32_t check = 46000;
float avg2 = 0;

std::uint16_t eeMLX90640[MLX90640_EEPROM_WORDS];
paramsMLX90640 mlx90640;
std::int16_t mlx90640Frame[MLX90640_FRAME_WORDS];
std::uint16_t obj_Temperature_Image[kImageRows][kImageColumns];

std::uint32_t lrow, rrow, ucol, dcol;
std::uint32_t l, r, u, d;

float vdd;
float tr;

std::int32_t sta, status4, curRR, mode, t, status6;
