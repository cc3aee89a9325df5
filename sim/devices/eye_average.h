#pragma once
// What the eye sees of a light that switches: it blends what the light did over the last
// kPersistence, so a light switched faster than that looks steadily lit, as bright as the share of
// the time it is lit (a PWM-dimmed LED looks dim), and lit at all once that share reaches
// kSeenLitShare. Every light of the board is seen this way: the RGB LED's three diodes (so that
// diodes lit in turn show their mixed colour) and each single LED.
#include <deque>

#include "sim/time/clock.h"

namespace sim {

class EyeAverage {
public:
    static constexpr Time kPersistence = milliseconds(20);
    static constexpr double kSeenLitShare = 0.02;

    // The light as it is at time 0.
    EyeAverage(const Clock& clock, bool lit) : clock_(clock), changes_{{Time{}, lit}} {}

    // The light turns on or off now.
    void set(bool lit);
    bool lit() const { return changes_.back().lit; }

    // The share of the last kPersistence (of the time so far, early on) the light was lit, 0 to
    // 1; at time 0, whether it is lit.
    double brightness() const;
    // Lit for at least kSeenLitShare of that time.
    bool seenLit() const;

private:
    struct Change {
        Time at;
        bool lit;
    };
    // The window the eye blends, and how long the light was lit in it.
    Time window() const;
    Time litFor() const;

    const Clock& clock_;
    std::deque<Change> changes_;  // since the last one before the window, oldest first
};

}  // namespace sim
