#pragma once
// A 24-series I2C EEPROM (24LC256: 32 KB, 64-byte pages, two address bytes) at its bus address,
// through an I2C module's master. Each call returns false when the chip did not acknowledge.
#include <cstdint>

inline constexpr std::uint8_t EEPROM24_ADDRESS = 0x50;  // A2-A0 tied low
inline constexpr std::uint32_t EEPROM24_PAGE = 64;

// Writes `count` bytes (at most to the end of the page) from `address` on; the chip then runs
// its write cycle, which eeprom24WaitReady waits out.
bool eeprom24Write(std::uint32_t i2cBase, std::uint16_t address, const std::uint8_t* data, std::uint32_t count);

// Polls the chip with its address until it acknowledges again after a write cycle, at most
// `limit` times; returns the polls it took, or 0 when it never did.
std::uint32_t eeprom24WaitReady(std::uint32_t i2cBase, std::uint32_t limit);

// Reads `count` bytes from `address` on (a random read: the address, a repeated START, the bytes).
bool eeprom24Read(std::uint32_t i2cBase, std::uint16_t address, std::uint8_t* data, std::uint32_t count);
