/*
 * Edits the reference record in place: one fpccr bit is cleared on every call, while hfsr changes
 * only if a walk through the stream finds the matching instruction at faultPc.
 */
#include "tests/difftest/reference_corrections.h"

namespace difftest {
namespace {

constexpr std::uint32_t kFpccrUfrdy = 1u << 10;
constexpr std::uint32_t kHfsrForced = 1u << 30;
constexpr std::uint32_t kHfsrDebugevt = 1u << 31;
constexpr std::uint32_t kHardFault = 3;
constexpr std::uint16_t kBkptMask = 0xFF00, kBkpt = 0xBE00;

}  // namespace

void correctReference(const Stream& stream, std::uint32_t address, Record& reference) {
    reference.fpccr &= ~kFpccrUfrdy;
    if (reference.exception != kHardFault || reference.hfsr != kHfsrForced || stream.instructions.empty()) return;
    // The faulting instruction, found by its address in the stream.
    std::uint32_t at = address;
    for (const auto& i : stream.instructions) {
        if (at == reference.faultPc) {
            if (!i.wide && (i.first & kBkptMask) == kBkpt) reference.hfsr = kHfsrDebugevt;
            return;
        }
        // Instruction sizes vary, so addresses are summed up from the start; a faultPc matching
        // none leaves hfsr alone.
        at += i.bytes();
    }
}

}  // namespace difftest
