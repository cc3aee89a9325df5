#pragma once
// Register-access layer: every peripheral register is read and written through these four calls.
// On the chip they are single volatile loads and stores; on the host the board model serves them.
// They are always inlined and artificial: a debugger steps over them and shows the caller's line
// and locals, never this header.
#include <cstdint>

#define REG_ACCESSOR [[gnu::always_inline, gnu::artificial]] inline

namespace reg {

#if defined(__arm__)
REG_ACCESSOR std::uint32_t read(std::uint32_t address) { return *reinterpret_cast<volatile std::uint32_t*>(address); }
REG_ACCESSOR void write(std::uint32_t address, std::uint32_t value) {
    *reinterpret_cast<volatile std::uint32_t*>(address) = value;
}
#else
std::uint32_t read(std::uint32_t address);
void write(std::uint32_t address, std::uint32_t value);
#endif

REG_ACCESSOR void setBits(std::uint32_t address, std::uint32_t bits) { write(address, read(address) | bits); }
REG_ACCESSOR void clearBits(std::uint32_t address, std::uint32_t bits) { write(address, read(address) & ~bits); }

}  // namespace reg
