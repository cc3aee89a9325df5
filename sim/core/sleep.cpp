// WFI and WFE: the core sleeps until something can wake it, and simulated time jumps from clock
// event to clock event meanwhile, costing no host time. WFI wakes on any pending exception,
// whatever PRIMASK says (masked, execution goes on after the WFI). WFE wakes on the event
// register: set by SEV, by exception entry and return, and, with SCR.SEVONPEND, by an exception
// becoming pending. YIELD is a hint that does nothing on this single core.
#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"

namespace sim {

void Core::waitForInterrupt() {
    sleep = Emulator::Sleep::Wfi;
    stopSoon();
}

void Core::waitForEvent() {
    if (eventRegister) {
        eventRegister = false;
        return;
    }
    sleep = Emulator::Sleep::Wfe;
    stopSoon();
}

void Core::noteWakeEvents() {
    if (exceptionsTaken != exceptionsSeen) {
        // Entering a handler wakes the core from either sleep.
        exceptionsSeen = exceptionsTaken;
        eventRegister = true;
        sleep = Emulator::Sleep::Awake;
    }
    if (sleep == Emulator::Sleep::Wfi && scs.pendingException() != 0) sleep = Emulator::Sleep::Awake;
    if (sleep == Emulator::Sleep::Wfe && eventRegister) {
        eventRegister = false;
        sleep = Emulator::Sleep::Awake;
    }
}

void Core::wakeAtReset() {
    sleep = Emulator::Sleep::Awake;
    eventRegister = false;
    exceptionsSeen = 0;
}

void Core::sleepUntil(Time target) {
    const auto next = board.clock.nextEvent();
    board.clock.advanceTo(next && *next < target ? *next : target);
}

}  // namespace sim
