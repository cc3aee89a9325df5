// The plain loop (inlined handlers, counts kept in registers, loops counted at once) against the
// checked loop, which a breakpoint that is never reached forces on: an image run for the same
// time by each ends with the same instruction count, cycles, registers, memory and exceptions,
// also where the image erases the flash page it runs from and faults there.
#include <array>

#include "board/regs/memory_map.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

// The last halfword of flash, where no image has code.
constexpr std::uint32_t kNeverReached = 0x0003FFFE;
constexpr Time kRun = milliseconds(30);

struct LoopEnd {
    Emulator::StopReason reason;
    std::uint64_t instructions, cycles, exceptions;
    Emulator::CoreRegisters registers;
    std::array<std::uint64_t, 16> fp;
    std::uint32_t fpscr;
    std::vector<std::uint8_t> sram;
};

LoopEnd runLoop(const std::string& image, bool checked) {
    EmulatedBoard board(image);
    board.emu.setSemihosting(true);
    if (checked) board.emu.setBreakpoint(kNeverReached, true);
    LoopEnd out{board.emu.runFor(kRun), 0, 0, 0, {}, {}, 0, std::vector<std::uint8_t>(SRAM_SIZE)};
    out.instructions = board.emu.instructions();
    out.cycles = board.emu.cycles();
    out.exceptions = board.emu.exceptionsTaken();
    out.registers = board.emu.coreRegisters();
    for (unsigned d = 0; d < out.fp.size(); ++d) out.fp[d] = board.emu.fpDouble(d);
    out.fpscr = board.emu.fpscr();
    board.emu.debugRead(SRAM_BASE, out.sram);
    return out;
}

class PlainLoop : public testing::TestWithParam<const char*> {};

TEST_P(PlainLoop, EndsAsTheCheckedLoopDoes) {
    const LoopEnd plain = runLoop(GetParam(), false), checked = runLoop(GetParam(), true);
    EXPECT_EQ(plain.reason, checked.reason);
    EXPECT_GT(plain.instructions, 0u);
    EXPECT_EQ(plain.instructions, checked.instructions);
    EXPECT_EQ(plain.cycles, checked.cycles);
    EXPECT_EQ(plain.exceptions, checked.exceptions);
    EXPECT_EQ(plain.registers, checked.registers);
    EXPECT_EQ(plain.fp, checked.fp);
    EXPECT_EQ(plain.fpscr, checked.fpscr);
    EXPECT_TRUE(plain.sram == checked.sram) << "SRAM differs";
}

// The speed probes (data processing, loads and stores, calls, FP, an interrupt every 120
// cycles), IT blocks, lazy FP stacking, exclusives, bit-band, thread switches and the loops
// counted at once.
INSTANTIATE_TEST_SUITE_P(Images, PlainLoop,
                         testing::Values("probe_sort", "probe_memcpy", "probe_recursion", "probe_fp_loop", "probe_crc",
                                         "probe_plain_loop", "probe_systick", "it_blocks", "fp_main", "lazy_fp",
                                         "exclusive_monitor", "bit_band", "systick_switch", "counting_loops",
                                         "systick_fp", "nvic_priorities", "sample", "erase_own_page"));

}  // namespace
}  // namespace sim::test
