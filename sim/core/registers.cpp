// The program status registers as the core keeps them (flags, IT state, T bit and IPSR apart)
// and put together, the banked stack pointers, and the execution priority.
#include <algorithm>

#include "board/regs/scb.h"
#include "sim/core/core.h"
#include "sim/peripherals/scs/scs.h"

namespace sim {

namespace {

constexpr unsigned kN = 31, kZ = 30, kC = 29, kV = 28, kQ = 27;
constexpr unsigned kGeShift = 16;
constexpr std::uint32_t kGeMask = 0xF;
// The IT bits of the xPSR: ITSTATE[1:0] in bits 26:25, ITSTATE[7:2] in bits 15:10.
constexpr unsigned kItLowShift = 25;
constexpr std::uint32_t kItLow = 0x3u << kItLowShift;
constexpr unsigned kItHighShift = 8;
constexpr std::uint32_t kItHigh = 0xFCu << kItHighShift;

}  // namespace

std::uint32_t Core::apsr() const {
    return (std::uint32_t{n()} << kN) | (std::uint32_t{z()} << kZ) | (std::uint32_t{c} << kC) |
           (std::uint32_t{v} << kV) | (std::uint32_t{q} << kQ) | (ge << kGeShift);
}

std::uint32_t Core::xpsr() const { return apsr() | itBits(itstate) | (thumb ? kXpsrThumb : 0) | ipsr; }

void Core::setApsrFlags(std::uint32_t value) {
    setNZ(((value >> kN) & 1) != 0, ((value >> kZ) & 1) != 0);
    c = (value >> kC) & 1;
    v = (value >> kV) & 1;
    q = (value >> kQ) & 1;
}

void Core::setApsrGe(std::uint32_t value) { ge = (value >> kGeShift) & kGeMask; }

std::uint32_t Core::itBits(std::uint8_t state) {
    return ((std::uint32_t{state} << kItLowShift) & kItLow) | ((std::uint32_t{state} << kItHighShift) & kItHigh);
}

std::uint8_t Core::itStateOf(std::uint32_t value) {
    return static_cast<std::uint8_t>(((value & kItLow) >> kItLowShift) | ((value & kItHigh) >> kItHighShift));
}

void Core::setModeAndControl(std::uint32_t newIpsr, std::uint32_t newControl) {
    const bool wasPsp = onPsp();
    ipsr = newIpsr;
    control = newControl & kControlMask;
    if (onPsp() != wasPsp) std::swap(r[kSp], otherSp);
}

int Core::executionPriority() const {
    int priority = scs.activeGroupPriority();
    if (basepri != 0) priority = std::min(priority, scs.groupPriority(basepri));
    if (primask) priority = std::min(priority, 0);
    if (faultmask) priority = std::min(priority, SystemControlSpace::kHardFaultPriority);
    return priority;
}

}  // namespace sim
