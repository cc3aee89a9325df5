/*
 * Derives a net's level, voltage and contention from what its parties put on it. A party's change
 * is recorded first, settle() then recomputes the stored level and contention, and listeners are
 * notified only if one of the two changed. voltage(), drivers() and othersDrive() work from the
 * parties at each call, so they already reflect a staged drive that level() shows only after
 * settle().
 */
#include "sim/wires/net.h"

#include <algorithm>
#include <cstdio>

namespace sim {

const char* driveName(Drive drive) {
    switch (drive) {
    case Drive::None: return "none";
    case Drive::PullDown: return "pull-down";
    case Drive::PullUp: return "pull-up";
    case Drive::Low: return "low";
    case Drive::High: return "high";
    }
    return "?";
}

const char* levelName(Level level) {
    switch (level) {
    case Level::Low: return "low";
    case Level::High: return "high";
    case Level::Floating: return "z";
    }
    return "?";
}

Net::Party Net::attach(std::string who) {
    // Entries are only appended, so the index returned stays valid for the net's life. A party
    // with Drive::None changes nothing, hence no settle().
    parties_.push_back({std::move(who), Drive::None, std::nullopt});
    return parties_.size() - 1;
}

void Net::setVoltage(Party party, double volts) {
    volts = std::clamp(volts, 0.0, kSupplyVolts);
    parties_[party].drive = volts >= kHighThresholdVolts ? Drive::High : Drive::Low;
    parties_[party].volts = volts;
    // A lone wiper moved from 2.0 V to 2.5 V still reads high, so nobody is notified although
    // voltage() now gives 2.5.
    if (settle()) notify();
}

std::optional<double> Net::drivenVolts(const Entry& e) {
    // The held voltage comes first because such a party also has a drive: one at 1.0 V is marked
    // Low and would otherwise count as 0 V.
    if (e.volts) return e.volts;
    if (e.drive == Drive::High) return kSupplyVolts;
    if (e.drive == Drive::Low) return 0.0;
    return std::nullopt;
}

std::string Net::drivers() const {
    std::string text;
    for (const Entry& e : parties_) {
        if (e.drive != Drive::Low && e.drive != Drive::High) continue;
        if (!text.empty()) text += ", ";
        if (e.volts) {
            // Held voltages are clamped to the supply, so the longest text is like "3.30 V" and
            // fits.
            char volts[16];
            std::snprintf(volts, sizeof volts, "%.2f V", *e.volts);
            text += e.who + " " + volts;
        } else {
            text += e.who + " " + driveName(e.drive);
        }
    }
    return text;
}

double Net::voltage() const {
    std::optional<double> lowest;
    DriveSum pulls;
    for (const Entry& e : parties_) {
        if (const auto v = drivenVolts(e))
            lowest = lowest ? std::min(*lowest, *v) : *v;
        else
            pulls.add(e.drive);
    }
    if (lowest) return *lowest;
    if (pulls.pullUp && pulls.pullDown) return kSupplyVolts / 2;
    if (pulls.pullUp) return kSupplyVolts;
    return 0.0;
}

Drive Net::othersDrive(Party party) const {
    DriveSum sum;
    for (Party p = 0; p < parties_.size(); ++p)
        if (p != party) sum.add(parties_[p].drive);
    return sum.drive();
}

bool Net::settle() {
    bool high = false, low = false, pullUp = false, pullDown = false, held = false;
    for (const Entry& e : parties_) {
        high |= e.drive == Drive::High;
        low |= e.drive == Drive::Low;
        pullUp |= e.drive == Drive::PullUp;
        pullDown |= e.drive == Drive::PullDown;
        held |= e.volts.has_value();
    }
    // Two drivers holding different voltages fight, whether or not the levels they read as differ;
    // without a held voltage, those are the supply and 0 V.
    bool contended = high && low;
    // Levels alone would miss some fights: a party holding 2.0 V against one driven high at 3.3 V
    // both read high, yet 2.0 and 3.3 differ, so the net is contended.
    if (held) {
        std::optional<double> lowest, highest;  // of the voltages the drivers hold
        for (const Entry& e : parties_) {
            if (const auto v = drivenVolts(e)) {
                lowest = lowest ? std::min(*lowest, *v) : *v;
                highest = highest ? std::max(*highest, *v) : *v;
            }
        }
        contended = lowest && *lowest != *highest;
    }
    Level level = Level::Floating;
    if (low)
        level = Level::Low;
    else if (high)
        level = Level::High;
    else if (pullUp != pullDown)  // two opposite pulls leave the level between the thresholds
        level = pullUp ? Level::High : Level::Low;
    if (level == level_ && contended == contended_) return false;
    level_ = level;
    contended_ = contended;
    return true;
}

}  // namespace sim
