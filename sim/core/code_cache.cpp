// The decoded-code caches: an instruction is decoded the first time it is fetched and kept for
// its address. Flash changes only through the debugger, which drops what it overwrote; an SRAM
// entry is kept with the halfwords it came from and decoded again when they differ, so code
// copied to SRAM, and code that rewrites itself, runs as written. Code anywhere else (the ROM)
// is decoded on every fetch; the peripheral and system regions never hold code, and a fetch
// where nothing answers is a bus error.
#include <algorithm>
#include <cstdio>

#include "board/regs/bitband.h"
#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"
#include "sim/core/decoder.h"

namespace sim {

namespace {

bool executeNever(std::uint32_t address) {
    constexpr std::uint32_t kPeripheralRegion = 0x40000000, kPeripheralRegionEnd = 0x60000000;
    constexpr std::uint32_t kSystemRegion = 0xE0000000;
    return (address >= kPeripheralRegion && address < kPeripheralRegionEnd) || address >= kSystemRegion;
}

bool sameEncoding(const Instruction& in, std::uint32_t raw) {
    return in.size == 2 ? (raw & 0xFFFF) == in.raw : raw == in.raw;
}

}  // namespace

void Core::decodeAt(Instruction& into, std::uint32_t address) {
    decode(into, address, fetchHalf(address), fetchHalf(address + 2));
    if (!breakpoints.empty() && breakpointAt(address)) into.flags |= Instruction::kFlagBreakpoint;
    if (loopCounting && countedLoopAt(address)) {
        into.flags |= Instruction::kFlagCountedLoop;
        into.run = [](Core& core, const Instruction& in) { return core.runCountedLoop(in); };
    }
    // Code elsewhere is checked at every fetch: the plain loop runs it through the handler pointer.
    into.label = plainLoopLabel(into, address < kFlashSize);
}

const Instruction& Core::fetchSlow(std::uint32_t address) {
    if (address < kFlashSize) {
        Instruction& in = flashCode[address >> 1];
        decodeAt(in, address);
        return in;
    }
    if (inSram(address, 2)) {
        Instruction& in = sramCode[(address - kSramBase) >> 1];
        const std::uint32_t raw = fetchHalf(address) | (std::uint32_t{fetchHalf(address + 2)} << 16);
        if (!in.run || !sameEncoding(in, raw)) decodeAt(in, address);
        return in;
    }
    if (address - ROM_BASE < ROM_SIZE) {
        decodeAt(scratch, address);
        return scratch;
    }
    char text[96];
    if (executeNever(address)) {
        if ((address >> 28) == 0xF && !handlerMode())
            std::snprintf(text, sizeof text, "branch to 0x%08X (execute-never) in Thread mode", address);
        else
            std::snprintf(text, sizeof text, "instruction fetch from a non-executable address 0x%08X", address);
        abort({text, CFSR_IACCVIOL, {}});
    }
    syncClock();
    board.bus.report({BusFault::Kind::Unmapped, false, address, 0});
    reportedFault.reset();
    std::snprintf(text, sizeof text, "instruction fetch from unmapped address 0x%08X", address);
    abort({text, CFSR_IBUSERR, {}});
}

void Core::forgetCode(std::uint32_t address, std::uint32_t bytes) {
    // Only what marks an entry decoded is cleared: the instruction whose store erased its own
    // code (the flash controller's) is still running, and goes on from its own address and size.
    const auto forget = [](Instruction& in) {
        in.run = in.runInIt = nullptr;
        in.label = notDecodedLabel();
    };
    // An instruction may start a halfword before the first byte written.
    const std::uint64_t first = address >= 2 ? address - 2 : 0;
    const std::uint64_t end = std::uint64_t{address} + bytes;
    for (std::uint64_t at = first & ~1ull; at < end; at += 2) {
        const auto a = static_cast<std::uint32_t>(at);
        if (a < kFlashSize) forget(flashCode[a >> 1]);
        if (inSram(a, 2)) forget(sramCode[(a - kSramBase) >> 1]);
    }
}

void Core::forgetAllCode() {
    std::fill(flashCode.begin(), flashCode.end(), notDecoded());
    std::fill(sramCode.begin(), sramCode.end(), notDecoded());
}

}  // namespace sim
