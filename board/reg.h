#pragma once
// Register-access layer: every peripheral register is read and written through these four calls.
// On the chip they are single volatile loads and stores; on the host the board model serves them.
#include <cstdint>

namespace reg {

#if defined(__arm__)
inline std::uint32_t read(std::uint32_t address) { return *reinterpret_cast<volatile std::uint32_t*>(address); }
inline void write(std::uint32_t address, std::uint32_t value) {
    *reinterpret_cast<volatile std::uint32_t*>(address) = value;
}
#else
std::uint32_t read(std::uint32_t address);
void write(std::uint32_t address, std::uint32_t value);
#endif

inline void setBits(std::uint32_t address, std::uint32_t bits) { write(address, read(address) | bits); }
inline void clearBits(std::uint32_t address, std::uint32_t bits) { write(address, read(address) & ~bits); }

}  // namespace reg
