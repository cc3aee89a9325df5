/*
 * Builds the crash line piece by piece from the simulation's crash record, choosing between a
 * lock-up and a core sitting in a fault handler, then appending the status registers.
 */
#include "sim/frontends/crash_report.h"

#include "sim/frontends/duration.h"
#include "sim/json/json.h"

namespace sim::front {

namespace {

// "0x000001F4 in main", or the address alone where no function holds it.
std::string codeAddress(const Simulation::CrashFault& fault) {
    return json::hex(fault.pc) + (fault.function.empty() ? "" : " in " + fault.function);
}

}  // namespace

std::optional<std::string> crashReport(const Simulation& simulation) {
    const auto crash = simulation.crash();
    if (!crash) return std::nullopt;
    // The fault that brought the core into its handler, the latest one taken.
    const auto& fault = crash->fault;
    std::string line;
    if (crash->lockedUp) {
        const Simulation::CrashFault& lockup = *crash->lockup;
        line = "the core locked up at " + formatTime(lockup.at) + ": " + lockup.cause + " at " + codeAddress(lockup);
        // A lock-up has its own cause and address, so the earlier fault is added as what was being
        // handled, when there is one.
        if (fault) line += " while handling: " + fault->cause;
    } else {
        // The interactive session strips the leading "the firmware crashed: " from this text for
        // its status line, so the two wordings must stay the same.
        line = "the firmware crashed: it sits in the " + crash->handler + " handler";
        if (!crash->function.empty()) line += " " + crash->function;
        if (fault) line += " since " + formatTime(fault->at) + ": " + fault->cause;
    }
    const Emulator::FaultStatus& status = crash->faultStatus;
    line += "; CFSR " + json::hex(status.cfsr) + " HFSR " + json::hex(status.hfsr);
    if (status.mmfarValid()) line += " MMFAR " + json::hex(status.mmfar);
    if (status.bfarValid()) line += " BFAR " + json::hex(status.bfar);
    if (fault) line += "; stacked PC " + codeAddress(*fault);
    return line;
}

}  // namespace sim::front
