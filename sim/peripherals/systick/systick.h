#pragma once
// The SysTick timer of the Cortex-M4 core: a 24-bit down-counter clocked from the system clock
// (CLK_SRC = 1) or from the precision oscillator divided by four (CLK_SRC = 0). Counting is
// derived from the ticks of that clock, so the counter reads its exact value at any time and a
// change of the clock's rate takes effect at the clock's next edge; each time it reaches 0 it sets
// COUNT and, with INTEN, raises the SysTick exception.
#include <cstdint>
#include <optional>

#include "board/regs/systick.h"
#include "sim/events/signal.h"
#include "sim/peripherals/block.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"

namespace sim {

class SysTick {
public:
    SysTick(Clock& clock, ChipClocks& clocks)
        : clock_(clock), system_(clock, clocks.system), piosc_(clock, clocks.pioscDiv4) {}
    SysTick(const SysTick&) = delete;
    SysTick& operator=(const SysTick&) = delete;
    ~SysTick();

    // Offsets from SYSTICK_BASE: STCTRL, STRELOAD, STCURRENT.
    std::uint32_t read(std::uint32_t offset);
    std::uint32_t peek(std::uint32_t offset) const;  // read() without clearing COUNT
    // A read now changes nothing and reads the same until an access or the next wrap: not STCTRL
    // with COUNT set, not STCURRENT while the counter runs.
    bool readIsSteady(std::uint32_t offset) const;
    void write(std::uint32_t offset, std::uint32_t value);
    static bool implements(std::uint32_t offset);

    // Registers back to their reset values: stopped, RELOAD and the count 0.
    void reset();

    // Emitted when the counter reaches 0 while INTEN is set.
    Signal<> interrupt;

private:
    // The clock CLK_SRC selects, and its ticks now.
    const ClockDomain& source() const { return (ctrl_ & STCTRL_CLK_SRC) ? system_ : piosc_; }
    ClockDomain& source() { return (ctrl_ & STCTRL_CLK_SRC) ? system_ : piosc_; }
    std::uint64_t tickNow() const { return source().ticks(); }
    std::uint32_t valueAt(std::uint64_t tick) const;
    // Tick at which the counter next reaches 0 after `tick`, if it ever does.
    std::optional<std::uint64_t> nextZeroAfter(std::uint64_t tick) const;
    // Restarts the count from its current value under the current settings.
    void rebase(std::uint32_t value);
    void schedule();
    void reachedZero();

    Clock& clock_;
    ClockDomain system_;      // CLK_SRC = 1
    ClockDomain piosc_;       // CLK_SRC = 0: PIOSC / 4
    std::uint32_t ctrl_ = 0;  // ENABLE, INTEN, CLK_SRC
    std::uint32_t reload_ = 0;
    bool count_ = false;  // STCTRL COUNT
    // The counter held startValue_ at tick startTick_ of its clock and has counted since while enabled.
    std::uint32_t startValue_ = 0;
    std::uint64_t startTick_ = 0;
    Clock::EventId zeroEvent_ = 0;
};

}  // namespace sim
