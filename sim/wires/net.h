#pragma once
// A net: the copper joining one or more pins. Every party on it (a chip pin, a device, a
// resistor on the board) contributes a drive, and the net's level follows from all of them:
// a driven level wins over pulls, a pull wins over nothing, and a net nobody drives or pulls
// floats. Two parties driving opposite levels is contention: the net reports it and reads low
// (the low side sinks more current than the high side sources) until it ends.
// A party may hold the net at a voltage instead (a potentiometer's wiper, a voltage source): for
// the levels it drives high from half the supply up and low below, and the net's voltage is its
// own. Driven or pulled levels are at the supply's 3.3 V or at 0 V.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/events/signal.h"
#include "sim/time/clock.h"

namespace sim {

enum class Drive : std::uint8_t { None, PullDown, PullUp, Low, High };

inline constexpr double kSupplyVolts = 3.3;  // VDD: a pin driven or pulled high is at it
// A held voltage reads high from here up, as a pin's input buffer sees it.
inline constexpr double kHighThresholdVolts = kSupplyVolts / 2;
enum class Level : std::uint8_t { Low, High, Floating };

const char* driveName(Drive drive);  // "none", "pull-down", "pull-up", "low", "high"
const char* levelName(Level level);  // "low", "high", "z"

// Drives on one wire taken together: a driven level wins over pulls (low over high, as a
// contended net reads), opposite pulls cancel.
struct DriveSum {
    bool high = false, low = false, pullUp = false, pullDown = false;

    void add(Drive d) {
        high |= d == Drive::High;
        low |= d == Drive::Low;
        pullUp |= d == Drive::PullUp;
        pullDown |= d == Drive::PullDown;
    }
    Drive drive() const {
        if (low) return Drive::Low;
        if (high) return Drive::High;
        if (pullUp != pullDown) return pullUp ? Drive::PullUp : Drive::PullDown;
        return Drive::None;
    }
};

class Net {
public:
    using Party = std::size_t;

    struct Change {
        Time at;
        Level level;
        bool contended;
    };

    Net(Clock& clock, std::string name) : clock_(clock), name_(std::move(name)) {}
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // A new party on the net, named for reports ("PB6", "SW1", "R9 pull-up"), driving nothing yet.
    Party attach(std::string who);
    void set(Party party, Drive drive) {
        stage(party, drive);
        if (settle()) notify();
    }
    // set() in steps, for a change of several nets at once: stage every new drive, settle every
    // net, then notify those whose level changed, so that no listener sees a state in between.
    void stage(Party party, Drive drive) {
        parties_[party].drive = drive;
        parties_[party].volts.reset();
    }
    // The party holds the net at `volts` (clamped to 0 V .. the supply), until its next set().
    void setVoltage(Party party, double volts);
    bool settle();  // true when the level or the contention changed
    void notify() { changed.emit({clock_.now(), level_, contended_}); }
    // What all parties but this one put on the net together: for a party that passes the net on,
    // such as a key joining two nets.
    Drive othersDrive(Party party) const;

    Level level() const { return level_; }
    bool high() const { return level_ == Level::High; }
    bool contended() const { return contended_; }
    // The parties that drive the net now, e.g. "PB6 high, PD0 low", "POT1 wiper 1.65 V".
    std::string drivers() const;
    // The net's voltage: what the parties that drive it hold it at (the lowest of them while they
    // disagree, as a contended net reads low); otherwise the supply under a pull-up, 0 V under a
    // pull-down, half the supply between opposite pulls, and 0 V on a net that floats.
    double voltage() const;
    const std::string& name() const { return name_; }

    // After every change of level or of contention.
    Signal<const Change&> changed;

private:
    struct Entry {
        std::string who;
        Drive drive;
        std::optional<double> volts;  // held at a voltage, driving the level it reads as
    };
    // The voltage a party that drives puts on the net; nullopt for pulls and nothing.
    static std::optional<double> drivenVolts(const Entry& e);
    Clock& clock_;
    std::string name_;
    std::vector<Entry> parties_;
    Level level_ = Level::Floating;
    bool contended_ = false;
};

}  // namespace sim
