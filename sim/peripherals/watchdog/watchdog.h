#pragma once
// Watchdog 0 and Watchdog 1: a 32-bit down-counter that, once WDTCTL.INTEN starts it, counts from
// WDTLOAD to 0, raises its interrupt there and reloads; reaching 0 again with the interrupt not
// cleared resets the chip when RESEN is set. Writing WDTLOAD or WDTICR restarts the count, and
// WDTICR clears the interrupt. WDTLOCK's key opens the other registers to writes (WDTTEST always
// takes them); any other value closes them again. With WDTTEST.STALL the count stops while the
// debugger halts the core.
//
// Watchdog 0 runs from the system clock. Watchdog 1 runs from the precision oscillator, in a
// clock domain of its own: a write takes effect kWriteTicks of that clock later, WDTCTL.WRC reads
// 0 until then, and a second write meanwhile is lost. The count's time-out is the tick at which
// it reaches 0; it reloads at the next tick, so the second time-out comes WDTLOAD + 1 ticks after
// the first. Not modelled: the non-maskable interrupt (WDTCTL.INTTYPE is kept, the interrupt
// stays the watchdog's IRQ).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"

namespace sim {

class Watchdog : public RegisterBlock {
public:
    // Precision oscillator ticks from a write to Watchdog 1 until it has taken effect.
    static constexpr std::uint64_t kWriteTicks = 3;

    // Instance 0 on the system clock, instance 1 on the precision oscillator.
    Watchdog(Clock& clock, ChipClocks& clocks, DebugHalt& debug, unsigned instance);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() override;

    // Writes pass the lock, and Watchdog 1's wait for its clock domain (whole-word and narrow
    // stores alike).
    void write(std::uint32_t offset, std::uint32_t value) override;
    void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) override;
    // WDTVALUE follows the clock while the count runs.
    bool readIsSteady(std::uint32_t offset) override;
    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    void addState(BlockState& state) const override;
    // Whether it counts, its value, interrupt, reset enable and lock.
    void writeState(json::Object& state) const override;

    bool counting() const { return running_; }
    std::uint32_t count() const;  // WDTVALUE now
    bool interruptRaised() const { return line_; }
    bool resetEnabled() const;
    bool writesLocked() const { return locked(); }
    // The interrupt line: high while WDTMIS is set. Emitted on every change.
    Signal<bool> interruptChanged;

private:
    bool locked() const;
    bool stalled() const;
    void apply(std::uint32_t offset, std::uint32_t value);
    // Restarts the count from `value` under the current settings.
    void restart(std::uint32_t value);
    // Starts or stops the count as INTEN and the stall say, keeping its value.
    void follow();
    void schedule();
    // The first time-out at or after `tick`, scheduled.
    void scheduleFrom(std::uint64_t tick);
    void timeAt(std::uint64_t tick);
    void timedOut();
    void updateLine();

    Clock& clock_;
    DebugHalt& debug_;
    const unsigned instance_;
    ClockDomain ticks_;
    Subscription haltWatch_;

    bool running_ = false;
    // The count held startValue_ at tick startTick_ and has run since while running_.
    std::uint32_t startValue_ = 0;
    std::uint64_t startTick_ = 0;
    std::uint64_t nextTimeout_ = 0;  // tick of the scheduled time-out
    std::optional<Clock::EventId> timeoutEvent_;
    bool line_ = false;

    struct PendingWrite {
        std::uint32_t offset;
        std::uint32_t value;
        Clock::EventId event;
    };
    std::optional<PendingWrite> pending_;  // Watchdog 1's write under way
};

}  // namespace sim
