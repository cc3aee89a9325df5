#pragma once
// A stream's disassembly by arm-none-eabi-objdump, for reports.
#include <cstdint>
#include <string>

#include "tests/difftest/stream.h"

namespace difftest {

// One line per instruction, at the address the stream runs from; a note instead when objdump
// cannot be run. `scratchPath` is a file the bytes may be written to.
std::string disassemble(const Stream& stream, std::uint32_t address, const std::string& scratchPath);

}  // namespace difftest
