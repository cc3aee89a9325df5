// Translation blocks as the block hook sees them: their instruction count, for counting executed
// instructions a block at a time, and the hints in them.
//
// Unicorn 2.0.1 behaviour this relies on (measured): the block hook runs before any instruction
// of the block, with the block's address and its size in bytes; a block is straight-line code,
// so once entered all its instructions run unless one of them faults or raises an exception. An
// instruction of an IT block whose condition fails counts as executed, as on the chip, so a
// block's count does not depend on the flags (it_blocks.cpp counts them on the precise engine).
#include "sim/core/core_state.h"

namespace sim {

namespace {

// First halfwords 0b11101, 0b11110 and 0b11111 in bits 15:11 start a 32-bit Thumb instruction.
constexpr unsigned kWideShift = 11;
constexpr unsigned kWideFirst = 0b11101;
constexpr std::uint16_t kSev16 = 0xBF40;
constexpr std::uint16_t kHint32First = 0xF3AF;
constexpr std::uint16_t kSev32Second = 0x8004;
// IT is 0xBFxy with a mask y other than 0.
constexpr std::uint16_t kItMask = 0xFF00;
constexpr std::uint16_t kIt = 0xBF00;
constexpr std::uint16_t kItBlockMask = 0x000F;

// LDREX: 1110 1000 0101 Rn; LDREXB and LDREXH: 1110 1000 1101 Rn, then op 0100 or 0101 in bits 7:4.
constexpr std::uint16_t kLdrexMask = 0xFFF0, kLdrex = 0xE850, kLdrexByteHalf = 0xE8D0;
constexpr unsigned kExclusiveOpShift = 4;
constexpr std::uint16_t kExclusiveOpMask = 0xF, kExclusiveByte = 0x4, kExclusiveHalf = 0x5;

// SDIV and UDIV: 1111 1011 1001 / 1011 Rn, then 1111 Rd 1111 Rm.
constexpr std::uint16_t kDivideMask = 0xFFD0;
constexpr std::uint16_t kDivide = 0xFB90;
constexpr std::uint16_t kDivideSecondFixed = 0xF0F0;

// The three instructions of a counting loop and the branch conditions it may use.
constexpr std::uint16_t kAddsImmMask = 0xF800, kAddsImm = 0x3000;  // ADDS Rdn, #imm8
constexpr std::uint16_t kCmpImmMask = 0xF800, kCmpImm = 0x2800;    // CMP Rn, #imm8
constexpr std::uint16_t kCmpRegMask = 0xFFC0, kCmpReg = 0x4280;    // CMP Rn, Rm
constexpr std::uint16_t kBranchMask = 0xF000, kBranch = 0xD000;    // B<cond> label
// The loads and stores of a counter loop, and its branch.
constexpr std::uint16_t kLdrImm5Mask = 0xF800, kLdrImm5 = 0x6800, kStrImm5 = 0x6000;  // [Rn, #imm5 * 4]
constexpr std::uint16_t kWideMemMask = 0xFFF0;
constexpr std::uint16_t kLdrReg = 0xF850, kStrReg = 0xF840;      // [Rn, Rm, LSL #s]
constexpr std::uint16_t kLdrImm12 = 0xF8D0, kStrImm12 = 0xF8C0;  // [Rn, #imm12]
constexpr std::uint16_t kRegOffsetFixed = 0x0FC0;
constexpr std::uint16_t kBranchAlwaysMask = 0xF800, kBranchAlways = 0xE000;  // B label, 11-bit offset
constexpr unsigned kHighestGeneralRegister = 12;

bool exclusiveByteOrHalf(std::uint16_t first, std::uint16_t second) {
    const unsigned op = (second >> kExclusiveOpShift) & kExclusiveOpMask;
    return (first & kLdrexMask) == kLdrexByteHalf && (op == kExclusiveByte || op == kExclusiveHalf);
}

bool itAt(std::uint16_t half) { return (half & kItMask) == kIt && (half & kItBlockMask) != 0; }

}  // namespace

std::optional<Emulator::Impl::CountingLoop> Emulator::Impl::countingLoopAt(std::uint32_t address) const {
    const std::uint16_t adds = fetchHalf(address), cmp = fetchHalf(address + 2), branch = fetchHalf(address + 4);
    if ((adds & kAddsImmMask) != kAddsImm || (adds & 0xFF) == 0 || (branch & kBranchMask) != kBranch)
        return std::nullopt;
    const unsigned counter = (adds >> 8) & 7;
    CountingLoop loop{UC_ARM_REG_R0 + static_cast<int>(counter), 0, 0, adds & 0xFFu, (branch >> 8) & 0xFu};
    if ((cmp & kCmpImmMask) == kCmpImm && ((cmp >> 8) & 7) == counter) {
        loop.limit = cmp & 0xFFu;
    } else if ((cmp & kCmpRegMask) == kCmpReg && (cmp & 7) == counter && ((cmp >> 3) & 7) != counter) {
        loop.limitRegister = UC_ARM_REG_R0 + static_cast<int>((cmp >> 3) & 7);
    } else {
        return std::nullopt;
    }
    const auto offset = static_cast<std::int8_t>(branch & 0xFF);
    const bool toItself = static_cast<std::int64_t>(address) + 4 + 4 + 2 * offset == address;
    const unsigned c = loop.condition;
    const bool known = c == CountingLoop::kNe || c == CountingLoop::kCc || c == CountingLoop::kLs ||
                       c == CountingLoop::kLt || c == CountingLoop::kLe;
    if (!toItself || !known) return std::nullopt;
    return loop;
}

std::optional<Emulator::Impl::CounterLoop> Emulator::Impl::counterLoopAt(std::uint32_t address) const {
    const std::uint16_t first = fetchHalf(address);
    CounterLoop loop{};
    unsigned value = 0;  // Rt
    unsigned base = 0;
    std::uint32_t at = address;
    if ((first & kLdrImm5Mask) == kLdrImm5) {
        value = first & 7;
        base = (first >> 3) & 7;
        loop.offset = ((first >> 6) & 0x1F) * 4;
        if (fetchHalf(address + 4) != (kStrImm5 | (first & ~kLdrImm5Mask))) return std::nullopt;
        at += 2;
    } else if ((first & kWideMemMask) == kLdrReg || (first & kWideMemMask) == kLdrImm12) {
        const std::uint16_t second = fetchHalf(address + 2);
        const bool indexed = (first & kWideMemMask) == kLdrReg;
        if (indexed && (second & kRegOffsetFixed) != 0) return std::nullopt;
        value = second >> 12;
        base = first & 0xF;
        if (indexed) {
            const unsigned index = second & 0xF;
            if (index > kHighestGeneralRegister || index == value) return std::nullopt;
            loop.index = UC_ARM_REG_R0 + static_cast<int>(index);
            loop.shift = (second >> 4) & 3;
        } else {
            loop.offset = second & 0xFFF;
        }
        const std::uint16_t store = indexed ? kStrReg : kStrImm12;
        if (fetchHalf(address + 6) != (store | base) || fetchHalf(address + 8) != second) return std::nullopt;
        at += 4;
    } else {
        return std::nullopt;
    }
    if (value > 7 || base > kHighestGeneralRegister || base == value) return std::nullopt;
    const std::uint16_t adds = fetchHalf(at);
    if ((adds & kAddsImmMask) != kAddsImm || ((adds >> 8) & 7) != value || (adds & 0xFF) == 0) return std::nullopt;
    const std::uint32_t branchAt = at + 2 + (at - address);  // after a store as long as the load
    const std::uint16_t branch = fetchHalf(branchAt);
    if ((branch & kBranchAlwaysMask) != kBranchAlways) return std::nullopt;
    const std::int32_t offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(branch & 0x7FF) << 21) >> 20;
    if (static_cast<std::int64_t>(branchAt) + 4 + offset != address) return std::nullopt;
    loop.base = UC_ARM_REG_R0 + static_cast<int>(base);
    loop.step = adds & 0xFFu;
    loop.size = branchAt + 2 - address;
    return loop;
}

Emulator::Impl::BlockInfo Emulator::Impl::blockAt(std::uint32_t address, std::uint32_t size) {
    const bool inFlash = address - kFlashBase < kFlashSize;
    if (inFlash) {
        const BlockInfo& cached = flashBlocks[(address - kFlashBase) / 2];
        if (cached.size == size) return cached;
    }
    BlockInfo info;
    info.size = static_cast<std::uint16_t>(size);
    for (std::uint32_t at = address; at < address + size; ++info.instructions) {
        info.lastOffset = static_cast<std::uint16_t>(at - address);
        const std::uint16_t first = fetchHalf(at);
        const bool wide = (first >> kWideShift) >= kWideFirst;
        if (first == kSev16 || (wide && first == kHint32First && fetchHalf(at + 2) == kSev32Second)) info.sev = true;
        if (!wide && itAt(first)) info.holdsIt = true;
        if (wide && fpInstructionAt(at)) info.fastStops |= BlockInfo::kPreciseOnly;
        if (accessNeedsAlignment(at, true))
            info.alignedAccesses = true;
        else if (accessNeedsAlignment(at, false))
            info.trappableAccesses = true;
        if (wide && ((first & kLdrexMask) == kLdrex || exclusiveByteOrHalf(first, fetchHalf(at + 2))))
            info.loadsExclusive = true;
        if (wide && (first & kDivideMask) == kDivide && (fetchHalf(at + 2) & kDivideSecondFixed) == kDivideSecondFixed)
            info.fastStops |= BlockInfo::kDivides;
        at += wide ? 4 : 2;
    }
    info.countingLoop = info.instructions == 3 && size == 6 && countingLoopAt(address).has_value();
    if (info.instructions == 4) {
        const auto counter = counterLoopAt(address);
        info.counterLoop = counter && counter->size == size;
    }
    if (info.alignedAccesses) info.fastStops |= BlockInfo::kPreciseOnly;
    if (info.trappableAccesses) info.fastStops |= BlockInfo::kTrappable;
    info.extras = info.sev || info.loadsExclusive || info.countingLoop || info.counterLoop;
    if (inFlash) flashBlocks[(address - kFlashBase) / 2] = info;
    return info;
}

}  // namespace sim
