#include "sim/wires/net.h"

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
    parties_.push_back({std::move(who), Drive::None});
    return parties_.size() - 1;
}

std::string Net::drivers() const {
    std::string text;
    for (const Entry& e : parties_) {
        if (e.drive != Drive::Low && e.drive != Drive::High) continue;
        if (!text.empty()) text += ", ";
        text += e.who + " " + driveName(e.drive);
    }
    return text;
}

Drive Net::othersDrive(Party party) const {
    DriveSum sum;
    for (Party p = 0; p < parties_.size(); ++p)
        if (p != party) sum.add(parties_[p].drive);
    return sum.drive();
}

bool Net::settle() {
    bool high = false, low = false, pullUp = false, pullDown = false;
    for (const Entry& e : parties_) {
        high |= e.drive == Drive::High;
        low |= e.drive == Drive::Low;
        pullUp |= e.drive == Drive::PullUp;
        pullDown |= e.drive == Drive::PullDown;
    }
    const bool contended = high && low;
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
