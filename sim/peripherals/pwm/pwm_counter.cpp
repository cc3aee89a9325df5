/*
 * Turns a phase, counted in clocks, into the counter's value, direction and events by closed
 * formulas. Nothing is stored between calls: the caller keeps the phase, and the other methods
 * reduce it modulo period() where they take one. eventsAt() and clocksToNext() must place each
 * event at the same phase, or a caller would wake at a clock where nothing happens.
 */
#include "sim/peripherals/pwm/pwm_counter.h"

#include <algorithm>
#include <array>

#include "board/regs/pwm.h"

namespace sim {

std::uint64_t PwmCounter::period() const {
    // Up/down mode would otherwise give a period of 0, and the modulo operations below would
    // divide by zero.
    if (load == 0) return 1;
    return upDown ? 2 * std::uint64_t{load} : std::uint64_t{load} + 1;
}

std::uint32_t PwmCounter::valueAt(std::uint64_t phase) const {
    phase %= period();
    if (!upDown) return load - static_cast<std::uint32_t>(phase);
    return phase <= load ? static_cast<std::uint32_t>(phase)
                         : static_cast<std::uint32_t>(2 * std::uint64_t{load} - phase);
}

bool PwmCounter::downAt(std::uint64_t phase) const { return !upDown || phase % period() >= load; }

std::uint64_t PwmCounter::phaseOf(std::uint32_t value, bool down) const {
    value = std::min(value, load);
    if (!upDown) return load - value;
    // Value 0 has only phase 0, since the formula below would give a whole period. With LOAD 5,
    // value 2 going down is phase 8.
    if (!down || value == 0) return value;
    return 2 * std::uint64_t{load} - value;
}

std::uint32_t PwmCounter::eventsAt(std::uint64_t phase) const {
    phase %= period();
    const std::uint32_t value = valueAt(phase);
    std::uint32_t events = 0;
    if (value == 0) events |= PWMn_CNTZERO;
    if (value == load) events |= PWMn_CNTLOAD;
    // The counter meets a compare value counting down in count-down mode, and in count-up/down
    // mode from LOAD down; below LOAD it counts up.
    const bool down = !upDown || load == 0 || phase >= load;
    if (value == cmpa) events |= down ? PWMn_CMPAD : PWMn_CMPAU;
    if (value == cmpb) events |= down ? PWMn_CMPBD : PWMn_CMPBU;
    return events;
}

std::optional<std::uint64_t> PwmCounter::clocksToNext(std::uint64_t phase, std::uint32_t events) const {
    const std::uint64_t p = period();
    phase %= p;
    // The phase of each event, where it has one: zero, load, each compare value up and down.
    std::array<std::optional<std::uint64_t>, 6> at{};
    const std::uint64_t zero = upDown ? 0 : load;
    at[0] = zero;
    at[1] = upDown ? load : 0;
    const auto compare = [&](std::uint32_t value, std::size_t up, std::size_t down) {
        if (value > load) return;
        if (upDown && load != 0) {
            // As in eventsAt(), LOAD itself is met only going down and 0 only going up.
            if (value < load) at[up] = value;
            if (value > 0) at[down] = 2 * std::uint64_t{load} - value;
        } else {
            at[down] = load - value;
        }
    };
    compare(cmpa, 2, 3);
    compare(cmpb, 4, 5);
    std::optional<std::uint64_t> soonest;
    for (std::size_t n = 0; n < at.size(); ++n) {
        if (!(events & (1u << n)) || !at[n]) continue;
        // Subtracting 1 before the modulo and adding it after makes an event at `phase` itself a
        // full period away, never 0. In count-down mode with LOAD 3, zero is at phase 3: from
        // phase 1 it is 2 clocks off, from phase 3 it is 4.
        const std::uint64_t clocks = (*at[n] + p - phase - 1) % p + 1;  // strictly after `phase`
        soonest = soonest ? std::min(*soonest, clocks) : clocks;
    }
    return soonest;
}

}  // namespace sim
