#pragma once
// The bus operations the sensor library reaches the MLX90640 through. The program that links
// the library provides them on the bus its sensor hangs on.
#include <cstdint>

// Bus return codes: 0 success; -1 a read of zero words or a failed general reset; otherwise the
// I2C master's error bits (2 error, 4 address not acknowledged, 8 data not acknowledged).
void MLX90640_I2CInit();
void MLX90640_I2CFreqSet();
// Reads nMemAddressRead 16-bit words from memAddr on into data, in bus order.
int MLX90640_I2CRead(std::uint8_t slaveAddr, std::uint16_t memAddr, std::uint16_t nMemAddressRead, std::uint16_t* data);
int MLX90640_I2CWrite(std::uint8_t slaveAddr, std::uint16_t memAddr, std::uint16_t data);
// The general-call reset of every device on the bus.
int MLX90640_I2CGeneralReset();
