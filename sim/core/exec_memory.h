/*
 * Carries out memory instructions on the simulated core by two routes. The handlers work for any
 * address: they go through core.load and core.store, abort on a misaligned address that is not
 * allowed, and return the address to run next. The InMemory functions do the same work straight on
 * the SRAM or flash bytes, test everything before they change anything, and return false to send
 * the instruction to its handler. Both routes must leave the same registers, store count and
 * cycles, so a change to one usually needs its twin in the other. Single accesses also share
 * loadStoreEnd, and the exclusive handlers share one open reservation.
 */
#pragma once
// The load and store handlers (templates per form), for the factories in exec_memory.cpp and for
// the run loop, which inlines the common ones.
#include <bit>
#include <cstdint>
#include <cstdio>

#include "board/regs/scb.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"
#include "sim/time/cycle_model.h"

namespace sim::exec {

// Never returns. The handlers call it before they change a register, memory or the cycle count, so
// the core is still as it was before the instruction. Being cold and out of line keeps the
// formatting out of the handlers' hot code.
[[noreturn, gnu::noinline, gnu::cold]] inline void unaligned(Core& core, const char* name, std::uint32_t address,
                                                             bool trapped) {
    char text[96];
    std::snprintf(text, sizeof text, "unaligned %s at 0x%08X%s", name, address,
                  trapped ? " with CCR.UNALIGN_TRP set" : "");
    core.abort({text, CFSR_UNALIGNED, {}});
}

// A single load or store right after another pipelines: one cycle instead of two. cycles
// already holds the instruction's own.
inline void pipeline(std::uint64_t& cycles, std::uint64_t loadStoreEnd) {
    // With the cost already added, cycles - kLoadStore is when this instruction began. If the last
    // access ended at 100 and cycles is now 102, they meet, and cycles goes back to 101.
    if (loadStoreEnd == cycles - cycles::kLoadStore) cycles -= cycles::kLoadStore - cycles::kLoadStorePipelined;
}

// A literal's imm is already the whole address, and a post-indexed access uses the base as it
// stands. Every other form but the register one adds imm, modulo 2^32.
template <Addressing A>
std::uint32_t addressOf(const Core& core, const Instruction& in) {
    if constexpr (A == Addressing::Literal) return in.imm;
    if constexpr (A == Addressing::PostIndexed) return core.r[in.rn];
    if constexpr (A == Addressing::Register) return core.r[in.rn] + (core.r[in.rm] << in.amount);
    return core.r[in.rn] + in.imm;
}

// Called after the access and, in a load, before the destination is written: when both are the
// same register, the loaded value wins.
template <Addressing A>
void writeBack(Core& core, const Instruction& in) {
    if constexpr (A == Addressing::PreIndexed || A == Addressing::PostIndexed) core.r[in.rn] += in.imm;
}

template <unsigned Size, bool Signed, bool Load>
constexpr const char* nameOf() {
    if constexpr (Size == 4) return Load ? "LDR" : "STR";
    if constexpr (Size == 2) return Load ? (Signed ? "LDRSH" : "LDRH") : "STRH";
    return Load ? (Signed ? "LDRSB" : "LDRB") : "STRB";
}

template <unsigned Size, bool Signed, bool Load, Addressing A>
std::uint32_t loadStoreHandler(Core& core, const Instruction& in) {
    const std::uint32_t address = addressOf<A>(core, in);
    if constexpr (Size > 1) {
        // Size is a power of two, so the mask keeps the misaligned bits: a word at 0x20000002
        // gives 2. Without the trap the access goes ahead misaligned.
        if ((address & (Size - 1)) && core.unalignTrap) [[unlikely]]
            unaligned(core, nameOf<Size, Signed, Load>(), address, true);
    }
    pipeline(core.cycles, core.loadStoreEnd);
    // Set around this one access and cleared again below, so that later accesses are not taken as
    // unprivileged.
    if constexpr (A == Addressing::Unprivileged) core.unprivilegedAccess = true;
    if constexpr (Load) {
        std::uint32_t value = core.load<Size>(address);
        // The loaded value is zero-extended, so the narrow cast brings in the sign: byte 0x80
        // becomes 0xFFFFFF80.
        if constexpr (Signed)
            value = Size == 1 ? static_cast<std::uint32_t>(static_cast<std::int8_t>(value))
                              : static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
        writeBack<A>(core, in);
        core.r[in.rd] = value;
    } else {
        // The register is read before the write-back, so a store of its own base register stores
        // the old base.
        core.store<Size>(address, core.r[in.rd]);
        writeBack<A>(core, in);
    }
    if constexpr (A == Addressing::Unprivileged) core.unprivilegedAccess = false;
    // Taken after the access, so that any cycles the access itself added count before the next
    // instruction is compared with it.
    core.loadStoreEnd = core.cycles;
    return next(in);
}

// The plain loop's common case of a single load or store: plain memory (Core::plainLoadAt) and
// no alignment trap. cycles (the instruction's own not yet counted) and loadStoreEnd are the
// loop's copies of the core's. Where it gives false it has changed nothing, and the handler runs.
template <unsigned Size, bool Signed, bool Load, Addressing A>
bool loadStoreInMemory(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint64_t& loadStoreEnd) {
    // This path never sets unprivilegedAccess, so an unprivileged form has to use the handler.
    static_assert(A != Addressing::Unprivileged);
    const std::uint32_t address = addressOf<A>(core, in);
    if constexpr (Size > 1) {
        if ((address & (Size - 1)) && core.unalignTrap) return false;
    }
    if constexpr (Load) {
        const std::uint32_t offset = address - Core::kSramBase;
        std::uint32_t value;
        // An address below SRAM wraps to a huge offset and fails. The sum is in 64 bits because in
        // 32 an offset of 0xFFFFFFFF plus 4 would wrap to 3 and pass.
        if (std::uint64_t{offset} + Size <= core.plainLoadSpan) [[likely]]
            value = Core::readLittle<Size>(core.sram + offset);
        else if (address <= Core::kFlashSize - Size && !core.watchLoads)
            value = Core::readLittle<Size>(core.flash + address);
        else
            return false;
        if constexpr (Signed)
            value = Size == 1 ? static_cast<std::uint32_t>(static_cast<std::int8_t>(value))
                              : static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
        writeBack<A>(core, in);
        core.r[in.rd] = value;
    } else {
        const std::uint32_t offset = address - Core::kSramBase;
        // Both tests rely on unsigned wrap. With a hook range at 0x100 of span 0x20, offset 0x110
        // gives 0x10 and is refused, while 0xF0 gives 0xFFFFFFF0 and passes. A span of 0 refuses
        // nothing.
        if (offset > Core::kSramSize - Size || offset - core.storeHookLow < core.storeHookSpan) return false;
        ++core.stores;
        Core::writeLittle<Size>(core.sram + offset, core.r[in.rd]);
        writeBack<A>(core, in);
    }
    // Every single load or store takes kLoadStore cycles (the loop gives this form no other).
    cycles += cycles::kLoadStore - (loadStoreEnd == cycles ? cycles::kLoadStore - cycles::kLoadStorePipelined : 0);
    // Here cycles did not yet hold the instruction's own cost, so it was compared with
    // loadStoreEnd directly, where pipeline() first takes kLoadStore off.
    loadStoreEnd = cycles;
    return true;
}

// Takes no part in pipelining: it neither calls pipeline() nor moves loadStoreEnd. The base is
// written back before branchExchange, so when SP is the base the branch already sees its final
// value.
template <Addressing A>
std::uint32_t loadPcHandler(Core& core, const Instruction& in) {
    const std::uint32_t address = addressOf<A>(core, in);
    if ((address & 3) && core.unalignTrap) [[unlikely]]
        unaligned(core, "LDR", address, true);
    const std::uint32_t value = core.load<4>(address);
    writeBack<A>(core, in);
    core.branchExchange(value);
    return core.pc;
}

// The plain loop's common case of a load of PC: from plain memory, a plain branch. next: where
// it goes.
template <Addressing A>
bool loadPcInMemory(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const std::uint32_t address = addressOf<A>(core, in);
    if ((address & 3) && core.unalignTrap) return false;
    const std::uint8_t* at = core.plainLoadAt<4>(address);
    if (!at) return false;
    const std::uint32_t value = Core::readLittle<4>(at);
    // A loaded value that is more than a plain branch is left to the handler's branchExchange.
    // Nothing has changed yet, so the load can simply be done again there.
    if (!core.plainBranchTarget(value)) return false;
    writeBack<A>(core, in);
    // Bit 0 of a branch target is the Thumb bit, not part of the address: 0x101 goes on at 0x100.
    next = value & ~1u;
    cycles += in.cycles;
    return true;
}

template <bool Load, Addressing A>
std::uint32_t dualHandler(Core& core, const Instruction& in) {
    const std::uint32_t address = addressOf<A>(core, in);
    // LDRD and STRD need word alignment whether or not CCR.UNALIGN_TRP is set.
    if (address & 3) [[unlikely]]
        unaligned(core, Load ? "LDRD" : "STRD", address, false);
    if constexpr (Load) {
        // accessLag is the number of this instruction's words still to come after the current one,
        // here 1 and then 0. It has to be 0 again when the instruction ends.
        core.accessLag = 1;
        const std::uint32_t first = core.load<4>(address);
        core.accessLag = 0;
        // Both words are read before any register changes, so a base that is also a destination
        // still serves for the second address.
        const std::uint32_t second = core.load<4>(address + 4);
        writeBack<A>(core, in);
        core.r[in.rd] = first;
        core.r[in.ra] = second;
    } else {
        core.accessLag = 1;
        core.store<4>(address, core.r[in.rd]);
        core.accessLag = 0;
        core.store<4>(address + 4, core.r[in.ra]);
        writeBack<A>(core, in);
    }
    return next(in);
}

// The plain loop's common case of LDRD and STRD: aligned, both words in plain memory.
template <bool Load, Addressing A>
bool dualInMemory(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint64_t&) {
    const std::uint32_t address = addressOf<A>(core, in);
    if (address & 3) return false;
    if constexpr (Load) {
        // Each word is checked by itself, since the pair may straddle the end of plain memory: at
        // the last word of SRAM the first passes and the second does not.
        const std::uint8_t *first = core.plainLoadAt<4>(address), *second = core.plainLoadAt<4>(address + 4);
        if (!first || !second) return false;
        const std::uint32_t low = Core::readLittle<4>(first), high = Core::readLittle<4>(second);
        writeBack<A>(core, in);
        core.r[in.rd] = low;
        core.r[in.ra] = high;
    } else {
        std::uint8_t *first = core.plainStoreAt<4>(address), *second = core.plainStoreAt<4>(address + 4);
        if (!first || !second) return false;
        core.stores += 2;
        Core::writeLittle<4>(first, core.r[in.rd]);
        Core::writeLittle<4>(second, core.r[in.ra]);
        writeBack<A>(core, in);
    }
    cycles += in.cycles;
    return true;
}

// Words of an LDM or STM all in SRAM that nothing watches (a stack), copied at once.
inline bool plainSramWords(const Core& core, std::uint32_t start, std::uint32_t bytes, bool load) {
    // bytes must not exceed kSramSize, or the limit below would wrap; a register list needs at
    // most 64. A start below SRAM wraps to a large offset and is refused.
    const std::uint32_t offset = start - Core::kSramBase;
    if (offset > Core::kSramSize - bytes) return false;
    if (load) return !core.watchLoads;
    // Clear of the store hooks' range.
    const std::uint32_t low = core.storeHookLow, span = core.storeHookSpan;
    // A block that starts at or above the range must start past its end, and one that starts below
    // must end by its start. With low 0x100, 16 bytes at 0xF0 end at 0x100 and pass, while at 0xF8
    // they reach 0x108 and do not.
    return offset >= low ? offset - low >= span : offset + bytes <= low || span == 0;
}

// The plain loop's common case of LDM and STM: aligned, plain SRAM, and a load of PC a plain
// branch. next: where it goes on.
template <bool Load, bool DecrementBefore>
bool multipleInMemory(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const std::uint32_t base = core.r[in.rn];
    const unsigned count = in.amount;
    // The lowest register is at the lowest address in both directions. Three registers with base
    // 0x20001000 start at 0x20000FF4 when decrementing, which is also the new base; otherwise they
    // start at the base, and the new one is 0x2000100C.
    const std::uint32_t start = DecrementBefore ? base - 4 * count : base;
    if ((start & 3) || !plainSramWords(core, start, 4 * count, Load)) return false;
    const std::uint32_t end = DecrementBefore ? start : base + 4 * count;
    const bool writeBack = in.flags & Instruction::kFlagWriteBack;
    if constexpr (Load) {
        const std::uint8_t* at = core.sram + (start - Core::kSramBase);
        // PC, if loaded, is the last word: a branch to check before anything changes.
        const bool loadsPc = (in.list >> kPc) & 1;
        const std::uint32_t target = loadsPc ? Core::readLittle<4>(at + 4 * (count - 1)) : 0;
        if (loadsPc && !core.plainBranchTarget(target)) return false;
        if (writeBack) core.r[in.rn] = end;  // a loaded base register takes the loaded word
        // countr_zero gives the lowest register left and list & (list - 1) drops it, so a list of
        // 0b10110 takes r1, r2, r4 from rising addresses.
        for (std::uint32_t list = in.list & ~(1u << kPc); list != 0; list &= list - 1, at += 4)
            core.r[std::countr_zero(list)] = Core::readLittle<4>(at);
        // Qualified because the parameter next hides the function of that name.
        next = loadsPc ? target & ~1u : exec::next(in);
    } else {
        std::uint8_t* at = core.sram + (start - Core::kSramBase);
        // Registers are stored before the write-back below, so a base in the list is stored with
        // its old value.
        for (std::uint32_t list = in.list; list != 0; list &= list - 1, at += 4)
            Core::writeLittle<4>(at, core.r[std::countr_zero(list)]);
        core.stores += count;
        if (writeBack) core.r[in.rn] = end;
        next = exec::next(in);
    }
    cycles += in.cycles;
    return true;
}

// The same for STM, which goes on in line.
template <bool DecrementBefore>
bool storeMultipleInMemory(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint64_t&) {
    // Filled in but not used: a store cannot branch, so the caller needs no target.
    std::uint32_t next;
    return multipleInMemory<false, DecrementBefore>(core, in, cycles, next);
}

template <bool Load, bool DecrementBefore>
std::uint32_t multipleHandler(Core& core, const Instruction& in) {
    const std::uint32_t base = core.r[in.rn];
    const unsigned count = in.amount;  // registers in the list
    const std::uint32_t start = DecrementBefore ? base - 4 * count : base;
    const bool writeBack = in.flags & Instruction::kFlagWriteBack;
    // LDM and STM need word alignment with or without the trap, so the message does not mention
    // it.
    if (start & 3) [[unlikely]] {
        const bool stack = in.rn == kSp && writeBack;
        unaligned(core,
                  Load ? (stack && !DecrementBefore ? "POP" : "LDM") : (stack && DecrementBefore ? "PUSH" : "STM"),
                  start, false);
    }
    const std::uint32_t end = DecrementBefore ? start : base + 4 * count;
    std::uint32_t address = start;
    unsigned remaining = count;
    // Wraps when start lies below SRAM, so it may be used only where plainSram is true.
    const std::uint32_t offset = start - Core::kSramBase;
    const bool plainSram = plainSramWords(core, start, 4 * count, Load);
    if constexpr (Load) {
        // Indexed by register number, and only the listed entries are filled and read. Collecting
        // the words first means that a load which does not return leaves every register unchanged.
        std::uint32_t values[16];
        if (plainSram) [[likely]] {
            const std::uint8_t* at = core.sram + offset;
            for (std::uint32_t list = in.list; list != 0; list &= list - 1, at += 4)
                values[std::countr_zero(list)] = Core::readLittle<4>(at);
        } else {
            for (std::uint32_t list = in.list; list != 0; list &= list - 1) {
                // Counts down to the last word: three registers give 2, 1, 0.
                core.accessLag = --remaining;
                values[std::countr_zero(list)] = core.load<4>(address);
                address += 4;
            }
            core.accessLag = 0;
        }
        // Comes before the loaded registers are set, so that a base in the list ends with its
        // loaded word.
        if (writeBack) core.r[in.rn] = end;
        for (std::uint32_t list = in.list & ~(1u << kPc); list != 0; list &= list - 1) {
            const int r = std::countr_zero(list);
            core.r[r] = values[r];
        }
        if ((in.list >> kPc) & 1) {
            // The branch comes last, when SP and the other registers already have their new
            // values.
            core.branchExchange(values[kPc]);
            return core.pc;
        }
    } else {
        if (plainSram) [[likely]] {
            std::uint8_t* at = core.sram + offset;
            for (std::uint32_t list = in.list; list != 0; list &= list - 1, at += 4)
                Core::writeLittle<4>(at, core.r[std::countr_zero(list)]);
            core.stores += count;
        } else {
            for (std::uint32_t list = in.list; list != 0; list &= list - 1) {
                core.accessLag = --remaining;
                core.store<4>(address, core.r[std::countr_zero(list)]);
                address += 4;
            }
            core.accessLag = 0;
        }
        if (writeBack) core.r[in.rn] = end;
    }
    return next(in);
}

template <unsigned Size>
std::uint32_t loadExclusiveHandler(Core& core, const Instruction& in) {
    const std::uint32_t address = core.r[in.rn] + in.imm;
    // Applies whatever CCR.UNALIGN_TRP says; for bytes the mask is 0 and the test never holds.
    if (address & (Size - 1)) core.abort({"unaligned exclusive access", CFSR_UNALIGNED, {}});
    const std::uint32_t value = core.load<Size>(address);
    core.r[in.rd] = value;
    // The reservation opens only once the load has returned, and replaces an earlier one.
    core.exclusiveOpen = true;
    core.exclusiveAddress = address;
    return next(in);
}

template <unsigned Size>
std::uint32_t storeExclusiveHandler(Core& core, const Instruction& in) {
    const std::uint32_t address = core.r[in.rn] + in.imm;
    if (address & (Size - 1)) core.abort({"unaligned exclusive access", CFSR_UNALIGNED, {}});
    // Needs an open reservation for exactly this address. Otherwise no access is made at all.
    const bool passes = core.exclusiveOpen && core.exclusiveAddress == address;
    if (passes) core.store<Size>(address, core.r[in.rd]);
    // Closed on success and failure alike, so a second store needs a new exclusive load first.
    core.exclusiveOpen = false;
    // The status register gets 0 when the value was stored and 1 when it was not.
    core.r[in.ra] = passes ? 0 : 1;
    return next(in);
}

inline std::uint32_t clearExclusiveHandler(Core& core, const Instruction& in) {
    core.exclusiveOpen = false;
    return next(in);
}

template <bool Halfword>
std::uint32_t tableBranchHandler(Core& core, const Instruction& in) {
    // The index register counts table entries, so it is doubled for halfword tables.
    const std::uint32_t offset =
        Halfword ? core.load<2>(core.r[in.rn] + 2 * core.r[in.rm]) : core.load<1>(core.r[in.rn] + core.r[in.rm]);
    // Entries count halfwords forward from the instruction's address plus 4: an entry of 3 at
    // 0x100 goes to 0x10A.
    return in.address + 4 + 2 * offset;
}

// Makes no access, so a bad preload address cannot fault.
inline std::uint32_t preloadHandler(Core&, const Instruction& in) { return next(in); }

}  // namespace sim::exec
