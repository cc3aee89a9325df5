// The IT engine: a third Unicorn instance that carries the core to a stop inside an IT block
// without a translation of the precise engine's. The precise engine stops inside a block only at
// an exit address (it_blocks.cpp), and Unicorn 2.0.1 translates the block that ends at an exit
// afresh on every run and drops the precise engine's translations around it, a few microseconds
// each time: on an interrupt-heavy workload the chunk ends inside a block often.
//
// So when the IT instruction and the instructions of its block before the stop only compute in
// registers (16-bit data processing that neither reads nor writes PC or SP: no memory access, no
// system register, nothing that depends on where it lies), the IT engine runs a copy of them
// followed by a BKPT. Inside an IT block the BKPT still raises at once (it is unconditional),
// with PC on it and the xPSR holding the IT state for that position: the core takes R0-R12, LR
// and the flags back and goes on at the stop with that IT state. The copy is the same code each
// time the stop comes at the same place, so its translation is made once. The instructions are
// counted as the precise engine counts those of a block, passed or failed alike. Any other stop
// inside a block is an exit run of the precise engine.
//
// Unicorn 2.0.1 behaviour this relies on (measured): BKPT raises interrupt 7 inside an IT block
// whatever its condition, with PC on it and the IT state for it in the xPSR read after the run;
// instructions run in a copy behave as in place when they do not involve PC; a run of a cached
// translation with no exit costs no translation.
#include <array>
#include <cstdlib>
#include <cstring>

#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint32_t kInterruptBreakpoint = 7;
constexpr std::uint16_t kBkpt = 0xBE00;
constexpr std::uint64_t kNoExit = 0xFFFFFFFE;
constexpr std::uint32_t kItPage = 0x00000000;  // the engine's one page, wherever: it maps nothing else

// 16-bit Thumb encodings that compute in registers only.
constexpr unsigned kWideShift = 11;
constexpr unsigned kWideFirst = 0b11101;
constexpr std::uint16_t kShiftAddSubMoveMask = 0xC000, kShiftAddSubMove = 0x0000;  // 00xx xx: LSL ... SUB imm8
constexpr std::uint16_t kDataProcessingMask = 0xFC00, kDataProcessing = 0x4000;    // 0100 00: AND ... MVN
constexpr std::uint16_t kSpecialDataMask = 0xFC00, kSpecialData = 0x4400;          // 0100 01: ADD, CMP, MOV, BX
constexpr std::uint16_t kSpecialOpMask = 0x0300, kBranchExchange = 0x0300;
constexpr std::uint16_t kExtendMask = 0xFF00, kExtend = 0xB200;  // SXTH, SXTB, UXTH, UXTB
constexpr std::uint16_t kReverseMask = 0xFF00, kReverse = 0xBA00;
constexpr std::uint16_t kReverseOpMask = 0x00C0, kReverseUndefined = 0x0080;  // REV, REV16, REVSH; 10 is undefined
constexpr unsigned kSp = 13, kPc = 15;
// IT is 0xBFxy with a mask y other than 0.
constexpr std::uint16_t kItMask = 0xFF00, kIt = 0xBF00, kItBlockMask = 0x000F;

constexpr std::uint32_t kXpsrNzcvq = 0xF8000000;
constexpr std::uint32_t kXpsrIt = 0x0600FC00;

// What the copy reads and writes: R0-R12, LR and the flags in the xPSR.
constexpr std::array<int, 15> kCopyRegisters{UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                             UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                             UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                             UC_ARM_REG_R12, UC_ARM_REG_LR, UC_ARM_REG_XPSR};
constexpr std::size_t kCopyXpsr = kCopyRegisters.size() - 1;

bool computesInRegisters(std::uint16_t half) {
    if ((half >> kWideShift) >= kWideFirst) return false;
    if ((half & kShiftAddSubMoveMask) == kShiftAddSubMove || (half & kDataProcessingMask) == kDataProcessing ||
        (half & kExtendMask) == kExtend)
        return true;
    if ((half & kReverseMask) == kReverse) return (half & kReverseOpMask) != kReverseUndefined;
    if ((half & kSpecialDataMask) == kSpecialData && (half & kSpecialOpMask) != kBranchExchange) {
        const unsigned rdn = ((half >> 4) & 8) | (half & 7);
        const unsigned rm = (half >> 3) & 0xF;
        return rdn != kSp && rdn != kPc && rm != kSp && rm != kPc;
    }
    return false;
}

void onItInterrupt(uc_engine* uc, std::uint32_t number, void* user) {
    static_cast<Emulator::Impl::ItEngine*>(user)->stopped = number == kInterruptBreakpoint;
    uc_emu_stop(uc);
}

}  // namespace

void Emulator::Impl::openItEngine() {
    itEngine.page = static_cast<std::uint16_t*>(std::aligned_alloc(kSramCodePage, kSramCodePage));
    if (!itEngine.page) throw std::bad_alloc();
    std::memset(itEngine.page, 0, kSramCodePage);
    check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &itEngine.uc), "opening Unicorn");
    check(uc_ctl_set_cpu_model(itEngine.uc, UC_CPU_ARM_CORTEX_M4), "selecting the Cortex-M4");
    check(uc_mem_map_ptr(itEngine.uc, kItPage, kSramCodePage, UC_PROT_READ | UC_PROT_EXEC, itEngine.page),
          "mapping the IT engine's page");
    uc_hook hook;
    check(uc_hook_add(itEngine.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(onItInterrupt), &itEngine, 1, 0),
          "hooking interrupts");
}

void Emulator::Impl::closeItEngine() {
    if (itEngine.uc) uc_close(itEngine.uc);
    std::free(itEngine.page);
}

bool Emulator::Impl::runItCopy(std::uint32_t start, std::uint32_t exit) {
    // What the precise engine's code hook would do for these instructions besides counting them:
    // the debugger's steps and watchpoints and a breakpoint on one of them stay with it, as does
    // everything with the fast engine off, which serves as the reference.
    if (!fastEnabled || debugNeedsPrecise() || breakpointIn(start, exit - start) || watchPrimask || !restores.empty() ||
        stopRequestedByCore || pendingFault || idle.stage != IdleProbe::Stage::Watching)
        return false;
    const std::uint16_t it = fetchHalf(start);
    if ((it & kItMask) != kIt || (it & kItBlockMask) == 0 || exit <= start) return false;
    const std::uint32_t halves = (exit - start) / 2;  // the IT and the instructions before the stop
    std::array<std::uint16_t, ItEngine::kSlotHalves> copy{};
    if (halves >= copy.size()) return false;
    copy[0] = it;
    for (std::uint32_t i = 1; i < halves; ++i) {
        copy[i] = fetchHalf(start + 2 * i);
        if (!computesInRegisters(copy[i])) return false;
    }
    copy[halves] = kBkpt;
    // A copy's slot by where its IT lies and where it stops; one that held other code is written anew.
    const std::uint32_t slot = (start / 2 * ItEngine::kSlotHalves + halves) % ItEngine::kSlots;
    std::uint16_t* held = itEngine.page + slot * ItEngine::kSlotHalves;
    const std::uint32_t at = kItPage + slot * ItEngine::kSlotHalves * 2;
    if (std::memcmp(held, copy.data(), sizeof copy) != 0) {
        std::memcpy(held, copy.data(), sizeof copy);
        check(uc_ctl_remove_cache(itEngine.uc, at, at + sizeof copy), "dropping a translation");
    }

    auto registers = readRegisters(live, kCopyRegisters);
    const std::uint32_t xpsr = registers[kCopyXpsr];
    // Only the flags matter to the copy: it runs before the IT instruction, outside any block.
    registers[kCopyXpsr] = (xpsr & kXpsrNzcvq) | kXpsrThumb;
    writeRegisters(itEngine.uc, kCopyRegisters, registers);
    itEngine.stopped = false;
    const uc_err result = uc_emu_start(itEngine.uc, at | 1u, kNoExit, 0, 0);
    std::uint32_t pc = 0;
    check(uc_reg_read(itEngine.uc, UC_ARM_REG_PC, &pc), "reading a register");
    if (result != UC_ERR_OK || !itEngine.stopped || pc != at + 2 * halves) return false;

    registers = readRegisters(itEngine.uc, kCopyRegisters);
    registers[kCopyXpsr] = (xpsr & ~(kXpsrNzcvq | kXpsrIt)) | (registers[kCopyXpsr] & (kXpsrNzcvq | kXpsrIt));
    writeRegisters(live, kCopyRegisters, registers);
    write(UC_ARM_REG_PC, exit | 1u);
    executed += halves;
    instructionAddress = start;  // the copy's block, as the fast engine gives its block
    itFromStackedXpsr(registers[kCopyXpsr], exit);
    return true;
}

}  // namespace sim
