// WFI and WFE: the core sleeps until something can wake it, and simulated time jumps from clock
// event to clock event meanwhile, costing no host time. WFI wakes on any pending exception,
// whatever PRIMASK says (masked, execution goes on after the WFI). WFE wakes on the event
// register: set by SEV, by exception entry and return, and, with SCR.SEVONPEND, by an exception
// becoming pending. YIELD is a hint that does nothing on this single core.
//
// Unicorn 2.0.1 behaviour this relies on (measured): WFI ends uc_emu_start with UC_ERR_OK and PC
// past the WFI; WFE and YIELD end it with UC_ERR_INSN_INVALID and PC past them, whereas an
// undefined instruction leaves PC on itself; SEV and NOP run as no-ops.
#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

// Thumb hint encodings: 16-bit 0xBFx0, 32-bit 0xF3AF 0x800x.
constexpr std::uint16_t kHint16 = 0xBF00;
constexpr std::uint16_t kHint16Mask = 0xFF0F;
constexpr unsigned kHint16Shift = 4;
constexpr std::uint16_t kHint32First = 0xF3AF;
constexpr std::uint16_t kHint32Second = 0x8000;
constexpr std::uint16_t kHint32SecondMask = 0xFF00;
constexpr std::uint16_t kHintOptionMask = 0xF;

}  // namespace

std::optional<Emulator::Impl::Hint> Emulator::Impl::hintAt(std::uint32_t address, std::uint32_t& size) const {
    const std::uint16_t first = fetchHalf(address);
    if ((first & kHint16Mask) == kHint16) {
        size = 2;
        return static_cast<Hint>((first >> kHint16Shift) & kHintOptionMask);
    }
    const std::uint16_t second = fetchHalf(address + 2);
    if (first == kHint32First && (second & kHint32SecondMask) == kHint32Second) {
        size = 4;
        return static_cast<Hint>(second & kHintOptionMask);
    }
    return std::nullopt;
}

bool Emulator::Impl::hintEndsAt(std::uint32_t address, std::uint32_t pc) {
    std::uint32_t size = 0;
    const auto hint = hintAt(address, size);
    if (!hint || address + size != pc) return false;
    executedHint(*hint);
    return true;
}

void Emulator::Impl::executedHint(Hint hint) {
    switch (hint) {
    case Hint::Wfi: sleep = Sleep::Wfi; break;
    case Hint::Wfe:
        if (eventRegister)
            eventRegister = false;
        else
            sleep = Sleep::Wfe;
        break;
    case Hint::Sev: eventRegister = true; break;
    default: break;  // YIELD, NOP and the unallocated hints do nothing
    }
}

void Emulator::Impl::noteWakeEvents() {
    if (exceptionsTaken != exceptionsSeen) {
        // Entering a handler wakes the core from either sleep.
        exceptionsSeen = exceptionsTaken;
        eventRegister = true;
        sleep = Sleep::Awake;
    }
    if (sleep == Sleep::Wfi && scs.pendingException() != 0) sleep = Sleep::Awake;
    if (sleep == Sleep::Wfe && eventRegister) {
        eventRegister = false;
        sleep = Sleep::Awake;
    }
}

void Emulator::Impl::wakeAtReset() {
    sleep = Sleep::Awake;
    eventRegister = false;
    exceptionsSeen = 0;
}

void Emulator::Impl::sleepUntil(Cycles target) {
    const auto next = board.clock.nextEvent();
    board.clock.advanceTo(next && *next < target ? *next : target);
}

}  // namespace sim
