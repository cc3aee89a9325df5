#pragma once
// Random valid ARMv7E-M + FPv4-SP Thumb streams, one per seed: data processing, multiplies, DSP,
// divides, bit fields, IT blocks, loads and stores of every addressing mode into the harness's
// scratch memory and stack, exclusives, hints, APSR access, FP, forward branches, and now and
// then an exception or an encoding that ARMv7-M leaves undefined (which must raise UsageFault).
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/difftest/stream.h"

namespace difftest {

Stream generateStream(std::uint64_t seed);

// The classes the generator draws from, by name, with their relative weights.
struct ClassInfo {
    std::string_view name;
    unsigned weight;
};
std::vector<ClassInfo> generatorClasses();

}  // namespace difftest
