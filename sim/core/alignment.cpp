// Unaligned accesses as the chip faults them: LDM, STM (PUSH and POP among them), LDRD, STRD and
// the FP loads and stores need a word-aligned address whatever CCR says; with CCR.UNALIGN_TRP set,
// so do LDR and STR, and LDRH, LDRSH and STRH a halfword-aligned one. Each faults with UsageFault
// UNALIGNED before it accesses anything, wherever the address lies.
//
// Unicorn 2.0.1 carries out all of them without a fault (LDREX and STREX aside, which raise
// interrupt 4 at an unaligned address), and a memory hook on every load would slow loads about
// 8 times. So the precise engine's code hook decodes the instructions of the blocks that hold such
// accesses and computes their address from the registers before they run; the fast engine leaves
// those blocks to it.
#include <bit>
#include <cstdio>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr unsigned kWideShift = 11;
constexpr unsigned kWideFirst = 0b11101;
constexpr unsigned kSp = 13, kLr = 14, kPc = 15;
constexpr std::uint16_t kLoad16 = 0x0800;  // L in the 16-bit forms below
constexpr std::uint16_t kLoad32 = 0x0010;  // L in the 32-bit forms below

// 16-bit encodings.
constexpr std::uint16_t kMultiple16Mask = 0xF000, kMultiple16 = 0xC000;  // LDMIA / STMIA Rn!, {list}
constexpr std::uint16_t kPushPopMask = 0xF600, kPushPop = 0xB400;        // PUSH {list, LR}, POP {list, PC}
constexpr std::uint16_t kPushPopExtra = 0x0100;                          // LR or PC in the list
constexpr std::uint16_t kForm16Mask = 0xF000;
constexpr std::uint16_t kWordImm16 = 0x6000;     // LDR / STR Rt, [Rn, #imm5 * 4]
constexpr std::uint16_t kHalfImm16 = 0x8000;     // LDRH / STRH Rt, [Rn, #imm5 * 2]
constexpr std::uint16_t kSpRelative16 = 0x9000;  // LDR / STR Rt, [SP, #imm8 * 4]
constexpr std::uint16_t kRegister16 = 0x5000;    // [Rn, Rm], the operation in bits 11:9
// 32-bit encodings, by their first halfword.
constexpr std::uint16_t kMultipleMask = 0xFFD0;
constexpr std::uint16_t kStmia = 0xE880, kLdmia = 0xE890, kStmdb = 0xE900, kLdmdb = 0xE910;
constexpr std::uint16_t kDualMask = 0xFE40, kDual = 0xE840;  // LDRD / STRD: 1110 100P U1WL Rn
constexpr std::uint16_t kIndexed = 0x0100, kUp = 0x0080, kWriteBack = 0x0020;
constexpr std::uint16_t kSingleMask = 0xFE00, kSingle = 0xF800;  // 1111 100S xSZL Rn
constexpr std::uint16_t kSigned = 0x0100, kImm12 = 0x0080;
constexpr unsigned kSizeShift = 5;
constexpr unsigned kHalfword = 1, kWord = 2;
constexpr std::uint16_t kRegisterOffsetMask = 0x0FC0;  // second halfword 0000 00 imm2 Rm: [Rn, Rm, LSL #imm2]
constexpr std::uint16_t kImm8 = 0x0800;                // second halfword 1PUW imm8
constexpr std::uint16_t kImm8Indexed = 0x0400, kImm8Up = 0x0200;
constexpr std::uint16_t kCoprocessorMask = 0xFE00, kCoprocessorLoadStore = 0xEC00;  // 1110 110P UDWL Rn
constexpr std::uint16_t kCoprocessorTransfer = 0x01A0;  // P, U and W all 0: a register transfer

// What an instruction asks of the address it accesses.
struct AccessRule {
    const char* name = nullptr;  // null: nothing the core checks
    std::uint32_t alignment = 0;
    bool always = false;  // faults whatever CCR.UNALIGN_TRP says
};

bool wide(std::uint16_t first) { return (first >> kWideShift) >= kWideFirst; }

AccessRule accessOf(std::uint16_t first, std::uint16_t second, bool fp) {
    if (!wide(first)) {
        if ((first & kMultiple16Mask) == kMultiple16) return {first & kLoad16 ? "LDM" : "STM", 4, true};
        if ((first & kPushPopMask) == kPushPop) return {first & kLoad16 ? "POP" : "PUSH", 4, true};
        switch (first & kForm16Mask) {
        case kWordImm16:
        case kSpRelative16: return {first & kLoad16 ? "LDR" : "STR", 4};
        case kHalfImm16: return {first & kLoad16 ? "LDRH" : "STRH", 2};
        case kRegister16: {
            // STR STRH STRB LDRSB LDR LDRH LDRB LDRSH, by bits 11:9
            static constexpr AccessRule kByOperation[] = {{"STR", 4}, {"STRH", 2}, {}, {},
                                                          {"LDR", 4}, {"LDRH", 2}, {}, {"LDRSH", 2}};
            return kByOperation[(first >> 9) & 7];
        }
        default: return {};
        }
    }
    const std::uint16_t multiple = first & kMultipleMask;
    if (multiple == kStmia || multiple == kStmdb) return {"STM", 4, true};
    if (multiple == kLdmia || multiple == kLdmdb) return {"LDM", 4, true};
    if ((first & kDualMask) == kDual && (first & (kIndexed | kWriteBack)) != 0)
        return {first & kLoad32 ? "LDRD" : "STRD", 4, true};
    if ((first & kCoprocessorMask) == kCoprocessorLoadStore && (first & kCoprocessorTransfer) != 0 && fp)
        return {first & kLoad32 ? "VLDR or VLDM" : "VSTR or VSTM", 4, true};
    if ((first & kSingleMask) == kSingle) {
        const bool load = first & kLoad32;
        if (load && (second >> 12) == kPc) return {};  // PLD, PLI and the unallocated hints
        if (!(first & kImm12) && (first & 0xF) != kPc && (second & kRegisterOffsetMask) != 0 && !(second & kImm8))
            return {};
        const unsigned size = (first >> kSizeShift) & 3;
        if (size == kHalfword) return {load ? (first & kSigned ? "LDRSH" : "LDRH") : "STRH", 2};
        if (size == kWord && !(first & kSigned)) return {load ? "LDR" : "STR", 4};
    }
    return {};
}

}  // namespace

bool Emulator::Impl::accessNeedsAlignment(std::uint32_t address, bool always) const {
    const std::uint16_t first = fetchHalf(address);
    const AccessRule access = accessOf(first, fetchHalf(address + 2), wide(first) && fpInstructionAt(address));
    return access.name && (access.always || !always);
}

std::optional<FaultCause> Emulator::Impl::alignmentFaultAt(std::uint32_t address) const {
    const std::uint16_t first = fetchHalf(address);
    const std::uint16_t second = fetchHalf(address + 2);
    const bool trap = scs.ccr() & CCR_UNALIGN_TRP;
    const AccessRule access = accessOf(first, second, wide(first) && fpInstructionAt(address));
    if (!access.name || (!access.always && !trap)) return std::nullopt;
    const auto reg = [&](unsigned n) -> std::uint32_t {
        if (n == kPc) return (address + 4) & ~3u;  // the literal forms' base
        return read(n == kSp ? UC_ARM_REG_SP : n == kLr ? UC_ARM_REG_LR : UC_ARM_REG_R0 + static_cast<int>(n));
    };
    std::uint32_t at = 0;
    if (!wide(first)) {
        const std::uint32_t imm5 = (first >> 6) & 0x1F;
        if ((first & kMultiple16Mask) == kMultiple16) {
            at = reg((first >> 8) & 7);
        } else if ((first & kPushPopMask) == kPushPop) {
            const unsigned count =
                std::popcount(static_cast<unsigned>(first & 0xFF)) + ((first & kPushPopExtra) ? 1 : 0);
            at = reg(kSp) - ((first & kLoad16) ? 0 : 4 * count);
        } else if ((first & kForm16Mask) == kWordImm16) {
            at = reg((first >> 3) & 7) + imm5 * 4;
        } else if ((first & kForm16Mask) == kHalfImm16) {
            at = reg((first >> 3) & 7) + imm5 * 2;
        } else if ((first & kForm16Mask) == kSpRelative16) {
            at = reg(kSp) + (first & 0xFFu) * 4;
        } else {
            at = reg((first >> 3) & 7) + reg((first >> 6) & 7);
        }
    } else {
        const unsigned rn = first & 0xF;
        const std::uint32_t base = reg(rn);
        const std::uint16_t multiple = first & kMultipleMask;
        if (multiple == kStmia || multiple == kLdmia) {
            at = base;
        } else if (multiple == kStmdb || multiple == kLdmdb) {
            at = base - 4 * static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(second)));
        } else if ((first & kSingleMask) != kSingle) {
            // LDRD, STRD and the FP loads and stores: imm8 words, added, subtracted or not at all.
            const std::uint32_t offset = (second & 0xFFu) * 4;
            at = !(first & kIndexed) ? base : (first & kUp) ? base + offset : base - offset;
        } else if (rn == kPc) {
            at = (first & kUp) ? base + (second & 0xFFFu) : base - (second & 0xFFFu);
        } else if (first & kImm12) {
            at = base + (second & 0xFFFu);
        } else if (second & kImm8) {
            const std::uint32_t offset = second & 0xFFu;
            at = !(second & kImm8Indexed) ? base : (second & kImm8Up) ? base + offset : base - offset;
        } else {
            at = base + (reg(second & 0xF) << ((second >> 4) & 3));
        }
    }
    if (at % access.alignment == 0) return std::nullopt;
    char text[96];
    std::snprintf(text, sizeof text, "unaligned %s at 0x%08X%s", access.name, at,
                  access.always ? "" : " with CCR.UNALIGN_TRP set");
    return FaultCause{text, CFSR_UNALIGNED, {}, address};
}

bool Emulator::Impl::alignmentStop(std::uint32_t address) {
    if (handedBack) return false;  // the run stops before this instruction anyway
    auto cause = alignmentFaultAt(address);
    if (!cause) return false;
    // Inside an IT block Unicorn carries the stop out only after the block (see stopIssued).
    pendingFault = std::move(cause);
    stopBefore(address);
    return true;
}

}  // namespace sim
