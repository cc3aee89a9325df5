#pragma once
// I2C calls of the driver library: the master function and its SCL rate.
#include <cstdint>

// Turns the master function of the I2C module at base on (I2CMCR MFE), keeping the other bits.
void I2CMasterEnable(std::uint32_t base);

// Enables the master of the I2C module at base and sets its SCL rate from a module clock of
// i2cClock Hz: 400 kbit/s when fast is true, else 100 kbit/s.
void I2CMasterInitExpClk(std::uint32_t base, std::uint32_t i2cClock, bool fast);
