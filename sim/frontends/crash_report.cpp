#include "sim/frontends/crash_report.h"

#include "board/regs/scb.h"
#include "sim/api/json.h"
#include "sim/frontends/duration.h"

namespace sim::front {

namespace {

const char* faultHandler(unsigned exception) {
    switch (exception) {
    case EXC_HARDFAULT: return "HardFault";
    case EXC_MEMMANAGE: return "MemManage";
    case EXC_BUSFAULT: return "BusFault";
    case EXC_USAGEFAULT: return "UsageFault";
    default: return nullptr;
    }
}

// "0x000001F4 in main", or the address alone where no function holds it.
std::string codeAddress(const Emulator& core, std::uint32_t pc) {
    const std::string function = core.image().symbolAt(pc);
    return json::hex(pc) + (function.empty() ? "" : " in " + function);
}

}  // namespace

bool crashed(const Emulator& core) { return core.lockedUp() || faultHandler(core.activeException()); }

std::optional<std::string> crashReport(Simulation& simulation) {
    const Emulator& core = simulation.emulator();
    if (!crashed(core)) return std::nullopt;
    const char* handler = faultHandler(core.activeException());

    // The fault that brought the core into its handler, the latest one taken.
    const Emulator::Fault* fault = core.faults().empty() ? nullptr : &core.faults().back();
    std::string line;
    if (core.lockedUp()) {
        const Emulator::Fault& lockup = *core.lockup();
        line = "the core locked up at " + formatTime(lockup.at) + ": " + lockup.cause + " at " +
               codeAddress(core, lockup.pc);
        if (fault) line += " while handling: " + fault->cause;
    } else {
        line = std::string("the firmware crashed: it sits in the ") + handler + " handler";
        if (const std::string function = core.currentFunction(); !function.empty()) line += " " + function;
        if (fault) line += " since " + formatTime(fault->at) + ": " + fault->cause;
    }

    SystemControlSpace& scs = simulation.board().scs;
    const auto read = [&](std::uint32_t address) { return scs.read(address - SCS_BASE); };
    const std::uint32_t cfsr = read(CFSR);
    line += "; CFSR " + json::hex(cfsr) + " HFSR " + json::hex(read(HFSR));
    if (cfsr & CFSR_MMARVALID) line += " MMFAR " + json::hex(read(MMFAR));
    if (cfsr & CFSR_BFARVALID) line += " BFAR " + json::hex(read(BFAR));
    if (fault) line += "; stacked PC " + codeAddress(core, fault->pc);
    return line;
}

}  // namespace sim::front
