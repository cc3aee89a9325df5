#pragma once
// The edges an I2C master's step puts on SCL and SDA: a byte (eight bits and the acknowledge, nine
// SCL periods, opened by a START or a repeated START for an address and closed by a STOP when one
// follows at once), or a STOP on its own (one period). Each period is SCL low for the low phase,
// then released for the high phase; the data line changes as SCL falls, and only START and STOP
// change it while SCL is high. The conditions fit inside the byte's periods (a START in its first
// low phase, a STOP in its last high phase), so that a step lasts what the master's timing gives
// it. The master drives its lines open drain (low, or let go); the targets that answer a byte
// drive the data line for its bits or its acknowledge. Edges are counted in system clocks
// (processor cycles), so they move with the clock's rate.
// The edges are a train of the clock (Clock::Train): each goes out at its time while someone on
// the lines needs every one; while nobody does, they wait for whoever looks next, and go out as
// each line's last level at its time.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {

class I2cWaveform : private Clock::Train {
public:
    struct Byte {
        bool start = false;               // an address byte: a START, or a repeated START while the master holds SCL
        std::uint8_t bits = 0xFF;         // most significant first
        bool masterSends = true;          // the master drives the bits, else the senders
        bool acknowledged = false;        // the ninth bit reads low
        bool masterAcknowledges = false;  // the master drives the ninth bit, else the senders
        std::vector<I2cTarget*> senders;
        bool stopAfter = false;
    };

    // How the master drives each line: Drive::Low, or Drive::None to let go.
    using LineDrive = std::function<void(Drive)>;

    // `owner`: the master, whose accesses and events the edges may wait behind while nobody
    // else looks (Clock::advanceToCycleFor); it catches them up where it reads the lines.
    // `latestOnly`: nobody on the lines needs more than their latest levels now.
    I2cWaveform(Clock& clock, LineDrive scl, LineDrive sda, const void* owner, std::function<bool()> latestOnly)
        : Train(clock, owner),
          clock_(clock),
          driveScl_(std::move(scl)),
          driveSda_(std::move(sda)),
          latestOnly_(std::move(latestOnly)) {}
    I2cWaveform(const I2cWaveform&) = delete;
    I2cWaveform& operator=(const I2cWaveform&) = delete;
    ~I2cWaveform() override = default;

    // The edges of a byte, or of a STOP alone, from now on, with SCL's low and high phases. A
    // byte drawn again while the master waits for SCL takes the place of the one drawn before.
    void byte(const Byte& byte, Cycles low, Cycles high);
    void stop(Cycles low, Cycles high);
    // Another party holds SCL low as the byte would begin: the master leaves what it set on the
    // data line, lets SCL go, and waits; resume() goes on with the byte once SCL has risen.
    void hold();
    void resume();
    // A STOP at once, where the master finds it must end a transfer it did not foresee ending.
    void stopNow();
    bool holdsClock() const { return clockDrive() == Drive::Low; }
    // The lines as a step leaves them at its end: after a byte without a STOP the master holds
    // SCL low and the data line is let go; the senders let go of it.
    void endStep();
    // Everything let go at once, the edges still to come dropped: a reset, a lost arbitration.
    void release();
    // The train the edges are, for catching up every other one.
    const Clock::Train* train() const { return this; }

private:
    // What an edge sets; each field only when it says so.
    enum class Set : std::uint8_t { Keep, Low, Release };
    struct Edge {
        Cycles at;  // the cycle it comes at (from the byte's start while a byte is drawn)
        Set scl = Set::Keep, sda = Set::Keep, senders = Set::Keep;
    };
    static constexpr std::size_t kLines = 3;           // SCL, SDA and the senders' drive of it
    static constexpr std::size_t kWaitingEdges = 128;  // about five bytes
    // A step from now on: its edges go after those already due, then go().
    void begin(bool stopping);
    // Changes at once: as the edges due by now leave the lines, then `edge`.
    void applyNow(const Edge& edge);
    // The edges due now go out at once, unless nobody needs each of them; the train waits for
    // the next.
    void go();
    // Applies every edge due now and arms the train for the next.
    void next();
    void arrive(Time limit) override;
    bool mayWait() override { return latestOnly(); }
    // latestOnly_, asked again only once something else has happened.
    bool latestOnly();
    void apply(const Edge& edge);
    // The edges not yet due dropped; those due stay, to go out.
    void cancel();
    // The cycle now, and whether the edge at cycle `c` is due.
    Cycles cycleNow() const { return clock_.cycles(); }
    bool due(const Edge& e) const { return e.at <= cycleNow(); }
    // What the edges in [from, to) leave each line at, and when: an edge for each line.
    static std::array<Edge, kLines> lastOnEachLine(std::vector<Edge>::const_iterator from,
                                                   std::vector<Edge>::const_iterator to);
    // Where the edges not yet due begin.
    std::size_t firstNotDue() const;
    // The master's drive of SCL once the edges due by now are out.
    Drive clockDrive() const;
    // The step's senders are now these: the others let go first, after the edges due for them.
    void sendersAre(const std::vector<I2cTarget*>& senders);

    Clock& clock_;
    LineDrive driveScl_, driveSda_;
    std::function<bool()> latestOnly_;
    std::vector<I2cTarget*> senders_;
    std::vector<Edge> edges_;  // the edges not yet out, in time order
    std::size_t nextEdge_ = 0;
    Cycles start_ = 0;       // the cycle the step started at
    bool stopping_ = false;  // the step ends with a STOP
    bool held_ = false;      // the byte waits for SCL (hold), its edges from its start on
    // What each drives now: the master's lines and the senders of this step.
    Drive scl_ = Drive::None, sda_ = Drive::None, senderDrive_ = Drive::None;
    // latestOnly() as last asked, with the clock's activity then.
    struct Asked {
        std::uint64_t activity = 0;
        bool valid = false, answer = false;
    };
    Asked asked_;
};

}  // namespace sim
