#pragma once
// EEPROM calls of the driver library: start-up, its size, and reading and programming words.
#include <cstdint>

inline constexpr std::uint32_t EEPROM_INIT_OK = 0;
inline constexpr std::uint32_t EEPROM_INIT_ERROR = 2;

// Waits for the module's start-up after its clock is enabled, then checks it, resets it through
// System Control and checks it again, as the datasheet's initialisation asks. EEPROM_INIT_OK, or
// EEPROM_INIT_ERROR when the start-up reports a retry that failed.
std::uint32_t EEPROMInit();

std::uint32_t EEPROMSizeGet();        // bytes
std::uint32_t EEPROMBlockCountGet();  // blocks of 16 words

// Reads count bytes (a multiple of 4) from byte address `address` (a multiple of 4).
void EEPROMRead(std::uint32_t* data, std::uint32_t address, std::uint32_t count);

// Writes count bytes (a multiple of 4) at byte address `address` (a multiple of 4), a word at a
// time, each waited for. 0 when every word was written, otherwise EEDONE's error bits.
std::uint32_t EEPROMProgram(const std::uint32_t* data, std::uint32_t address, std::uint32_t count);
