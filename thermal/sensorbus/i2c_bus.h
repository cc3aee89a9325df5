#pragma once
// What the sensor bus operations keep beside the bus: the system clock in Hz that the
// standard-mode set-up (MLX90640_I2CFreqSet) hands to the driver library as the I2C3 clock.
#include <cstdint>

extern std::uint32_t g_ui32SysClock;
