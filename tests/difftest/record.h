#pragma once
// A stream's final state as the harness's dump sends it, and its comparison between the
// reference emulator and the core.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace difftest {

struct Record {
    std::uint32_t index = 0;
    std::array<std::uint32_t, 13> r{};
    std::uint32_t sp = 0, apsr = 0;
    std::array<std::uint32_t, 32> s{};
    std::uint32_t fpscr = 0, control = 0, fpccr = 0;
    std::uint32_t exception = 0, cfsr = 0, hfsr = 0, faultPc = 0, exceptions = 0;
    std::vector<std::uint8_t> scratch;  // the data scratch
    std::vector<std::uint8_t> stack;    // the stream's stack region
};

// Splits the harness's output into records; throws when it is not a whole number of them.
std::vector<Record> parseRecords(std::span<const std::uint8_t> bytes);

struct Difference {
    std::string field;  // "r3", "s17", "fpscr", "mem 0x20000214", ...
    std::uint32_t reference = 0, core = 0;
    std::uint32_t bits() const { return reference ^ core; }
};
// Everything that differs. Memory compares word by word: the whole data scratch, and the stack
// region from the higher of the two final SPs up (below SP the exception frames and the dump's
// pushes leave what they leave).
std::vector<Difference> compare(const Record& reference, const Record& core);

// Exception numbers and CFSR bits the checks on the generator look at.
inline constexpr std::uint32_t kUsageFault = 6;
inline constexpr std::uint32_t kCfsrUndefinstr = 1u << 16;
inline constexpr std::uint32_t kCfsrInvstate = 1u << 17;
inline constexpr std::uint32_t kCfsrNocp = 1u << 19;

}  // namespace difftest
