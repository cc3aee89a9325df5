#pragma once
// Runs a few instructions written as their encodings: the code_runner image waits in main while
// the test writes the code to SRAM, sets registers and points PC at it, and the core runs it to
// its end. A test reads back registers, memory, flags and the cycles it took.
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/core/emulated_board.h"

namespace sim::test {

class CodeRunner {
public:
    static constexpr std::uint32_t kCode = 0x20002000;   // where the code goes
    static constexpr std::uint32_t kData = 0x20003000;   // free SRAM for a test's data
    static constexpr std::uint32_t kTable = 0x20004000;  // a vector table of the test's (VTOR)
    using Registers = std::vector<std::pair<Emulator::Reg, std::uint32_t>>;

    CodeRunner() { run.runToMain(); }

    void writeHalves(std::uint32_t address, const std::vector<std::uint16_t>& halves) {
        std::vector<std::uint8_t> bytes(2 * halves.size());
        std::memcpy(bytes.data(), halves.data(), bytes.size());
        ASSERT_EQ(run.emu.debugWrite(address, bytes), bytes.size());
    }
    void writeWords(std::uint32_t address, const std::vector<std::uint32_t>& words) {
        std::vector<std::uint8_t> bytes(4 * words.size());
        std::memcpy(bytes.data(), words.data(), bytes.size());
        ASSERT_EQ(run.emu.debugWrite(address, bytes), bytes.size());
    }
    std::uint32_t word(std::uint32_t address) const { return run.emu.readWord(address); }
    std::uint32_t single(unsigned n) const {  // S register n
        const std::uint64_t pair = run.emu.fpDouble(n / 2);
        return static_cast<std::uint32_t>(pair >> (32 * (n % 2)));
    }
    void setSingle(unsigned n, std::uint32_t value) {
        std::uint64_t pair = run.emu.fpDouble(n / 2);
        const unsigned shift = 32 * (n % 2);
        pair = (pair & ~(std::uint64_t{0xFFFFFFFF} << shift)) | (std::uint64_t{value} << shift);
        run.emu.setFpDouble(n / 2, pair);
    }

    // Writes `code` at kCode, sets the registers (the flags clear, Thumb state), and runs to the
    // end of the code. False when it never gets there (a fault, for one).
    bool execute(const std::vector<std::uint16_t>& code, const Registers& registers = {}) {
        writeHalves(kCode, code);
        run.emu.setReg(Emulator::Reg::XPSR, kThumbBit);
        for (const auto& [r, value] : registers) run.emu.setReg(r, value);
        run.emu.setReg(Emulator::Reg::PC, kCode);
        const std::uint64_t before = run.emu.cycles();
        const bool reached = run.emu.runToAddress(kCode + 2 * static_cast<std::uint32_t>(code.size()), kTimeout);
        cycles = run.emu.cycles() - before;
        return reached;
    }

    std::uint32_t reg(Emulator::Reg r) const { return run.emu.reg(r); }
    // APSR's N Z C V Q in bits 4:0.
    std::uint32_t flags() const { return run.emu.reg(Emulator::Reg::XPSR) >> 27; }

    EmulatedBoard run{"code_runner"};
    std::uint64_t cycles = 0;  // taken by the last execute()

private:
    static constexpr std::uint32_t kThumbBit = 1u << 24;
    static constexpr Time kTimeout = milliseconds(50);
};

// Where the code goes, and CONTROL's FP-context-active bit, for the tests that run code.
inline constexpr std::uint32_t kCode = CodeRunner::kCode;
inline constexpr std::uint32_t kControlFpca = 1u << 2;

}  // namespace sim::test
