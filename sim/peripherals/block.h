#pragma once
// What the chip asks of each of its blocks besides register accesses: a reset that puts it back
// as it leaves a system reset, separate from construction; the interrupt lines it raises, in its
// own numbering (the chip's table says which NVIC input each one is); and its state as named
// values, so that two boards can be compared (the reset check, later snapshots).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/bus/peripheral.h"
#include "sim/events/signal.h"
#include "sim/json/json.h"
#include "sim/peripherals/chip_storage.h"
#include "sim/peripherals/dma_request.h"
#include "sim/peripherals/reset_cause.h"
#include "sim/peripherals/sysctl/clock_tree.h"
#include "sim/time/clock.h"
#include "sim/time/clock_signal.h"

namespace sim {

// The clocks a block may run from, as they leave reset until a clock tree sets them.
struct ChipClocks {
    // The processor's cycles on `clock` follow the system clock.
    explicit ChipClocks(Clock& clock) { clock.runCyclesFrom(system); }

    ClockSignal system{kPioscHz};
    ClockSignal piosc{kPioscHz};          // the precision internal oscillator
    ClockSignal pioscDiv4{kPioscHz / 4};  // SysTick's other clock
    // The PWM modules' clock: the system clock, or that divided by RCC's PWM divider.
    ClockSignal pwm{kPioscHz};
};

// Whether a debugger holds the core halted, for the blocks that stop counting meanwhile (a
// timer's or a watchdog's stall bit). The front end that halts the core sets it.
class DebugHalt {
public:
    bool halted() const { return halted_; }
    void set(bool halted) {
        if (halted == halted_) return;
        halted_ = halted;
        changed.emit(halted);
    }
    Signal<bool> changed;

private:
    bool halted_ = false;
};

// What a block's model is built with: simulated time, the chip's clocks, the debugger's halt,
// its place in the chip's table, and what the memory blocks share.
struct BlockSite {
    Clock& clock;
    ChipClocks& clocks;
    DebugHalt& debug;
    std::string_view name;  // "UART0"
    unsigned instance;      // n of UARTn, GPIO port A = 0
    ChipStorage& storage;
};

// A block's state as named values, in an order of its own.
using BlockState = std::vector<std::pair<std::string, std::uint64_t>>;

class Block : public Peripheral {
public:
    struct UnknownAccess {
        bool write;
        std::uint32_t offset;
        std::uint32_t value;  // value written; 0 for reads
    };

    // Back to the state a system reset leaves, without being built again: every register, FIFO,
    // latch and pending event. What is outside the chip (the nets' levels) stays.
    virtual void reset() = 0;
    // The lines the block raises, line 0 first: each emits its new level on every change.
    virtual std::vector<Signal<bool>*> interruptLines() { return {}; }
    // The requests the block makes to the µDMA, one per direction or event (a UART's receive and
    // transmit); the chip's table of channel assignments says which channel each one reaches.
    virtual std::vector<DmaRequest*> dmaRequests() { return {}; }
    // Appends the block's state: by default nothing beyond what its registers read.
    virtual void addState(BlockState&) const {}
    // Its members in the state report, for a person to read (how it is set up, what it holds);
    // by default none. The report asks only while the block's clock runs.
    virtual void writeState(json::Object&) const {}

    // An access to an offset where the block has no register; the chip forwards it to the bus,
    // which treats it as an access that nothing serves.
    Signal<const UnknownAccess&> unknownAccess;
    // The block resets the whole chip (a watchdog's second time-out), for this cause; the chip
    // has it done between two instructions, as the firmware's own reset request.
    Signal<ResetCause> systemResetRequested;
};

}  // namespace sim
