#pragma once
// The edges an I2C master's step puts on SCL and SDA, each a clock event: a byte (eight bits and
// the acknowledge, nine SCL periods, opened by a START or a repeated START for an address and
// closed by a STOP when one follows at once), or a STOP on its own (one period). Each period is
// SCL low for the low phase, then released for the high phase; the data line changes as SCL
// falls, and only START and STOP change it while SCL is high. The conditions fit inside the
// byte's periods (a START in its first low phase, a STOP in its last high phase), so that a step
// lasts what the master's timing gives it. The master drives its lines open drain (low, or let
// go); the targets that answer a byte drive the data line for its bits or its acknowledge.
// Edges are counted in system clocks (processor cycles), so they move with the clock's rate.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {

class I2cWaveform {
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

    I2cWaveform(Clock& clock, LineDrive scl, LineDrive sda)
        : clock_(clock), driveScl_(std::move(scl)), driveSda_(std::move(sda)) {}
    I2cWaveform(const I2cWaveform&) = delete;
    I2cWaveform& operator=(const I2cWaveform&) = delete;
    ~I2cWaveform() { cancel(); }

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
    bool holdsClock() const { return scl_ == Drive::Low; }
    // The lines as a step leaves them at its end: after a byte without a STOP the master holds
    // SCL low and the data line is let go; the senders let go of it.
    void endStep();
    // Everything let go at once, the edges still to come dropped: a reset, a lost arbitration.
    void release();

private:
    // What an edge sets; each field only when it says so.
    enum class Set : std::uint8_t { Keep, Low, Release };
    struct Edge {
        Cycles at;  // system clocks from the step's start
        Set scl = Set::Keep, sda = Set::Keep, senders = Set::Keep;
    };
    void run(std::vector<Edge> edges, bool stopping);
    // Applies every edge due now and schedules the next.
    void next();
    void apply(const Edge& edge);
    void cancel();

    Clock& clock_;
    LineDrive driveScl_, driveSda_;
    std::vector<I2cTarget*> senders_;
    std::vector<Edge> edges_;  // the step's edges, in time order
    std::size_t nextEdge_ = 0;
    Cycles start_ = 0;  // the cycle the step started at
    Clock::EventId event_ = 0;
    bool stopping_ = false;  // the step ends with a STOP
    // What each drives now: the master's lines and the senders of this step.
    Drive scl_ = Drive::None, sda_ = Drive::None, senderDrive_ = Drive::None;
};

}  // namespace sim
