#pragma once
// A PWM generator's counter as arithmetic on its phase, the PWM clocks since the counter was last
// at LOAD (counting down) or at 0 (counting up and down), so that the counter's value and its
// next event follow from the time instead of being counted clock by clock.
// - Count-down: LOAD, LOAD-1, ..., 0, LOAD, ...; a period of LOAD + 1 clocks.
// - Count-up/down: 0, 1, ..., LOAD, LOAD-1, ..., 1, 0, ...; a period of 2 x LOAD clocks.
// With LOAD 0 the counter stays at 0, and every clock is both a zero and a load.
// The events are PWMnINTEN's bits: the counter at 0, at LOAD, at CMPA or CMPB counting up or down
// (a compare value above LOAD is never met; in count-down mode there is no counting up).
#include <cstdint>
#include <optional>

namespace sim {

struct PwmCounter {
    bool upDown = false;     // PWMnCTL.MODE
    std::uint32_t load = 0;  // in force
    std::uint32_t cmpa = 0;
    std::uint32_t cmpb = 0;

    std::uint64_t period() const;
    std::uint32_t valueAt(std::uint64_t phase) const;
    // Whether the counter counts down on the clock after `phase`.
    bool downAt(std::uint64_t phase) const;
    // The phase at which the counter holds `value` counting down (or up), for a counter restarted
    // where another left it; a value above LOAD is taken as LOAD.
    std::uint64_t phaseOf(std::uint32_t value, bool down) const;
    // The events of PWMnINTEN's low bits that happen when the counter reaches `phase`.
    std::uint32_t eventsAt(std::uint64_t phase) const;
    // Clocks from `phase` to the next phase with one of `events`; nullopt when none ever happens.
    std::optional<std::uint64_t> clocksToNext(std::uint64_t phase, std::uint32_t events) const;
};

}  // namespace sim
