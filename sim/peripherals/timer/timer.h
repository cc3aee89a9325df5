#pragma once
// A general-purpose timer module: Timer 0-5 (16/32-bit) or Wide Timer 0-5 (32/64-bit). Its two
// halves, Timer A and Timer B, count apart (GPTMCFG split: 16-bit halves with an 8-bit prescaler,
// or 32-bit halves with a 16-bit one) or as one 32-bit (64-bit) counter that Timer A's registers
// run (concatenated: no prescaler). Each half counts the system clock in one-shot, periodic or
// PWM mode, or the edges of its CCP pin (edge count), or takes the time of each edge (edge time).
//
// Counting follows the clock: a counter's value is computed from the time it started when it is
// read, and only its next event (a time-out, a match, a PWM edge) is scheduled. A down-count in
// one-shot or periodic mode uses the prescaler as a true prescaler: each count lasts PR + 1
// clocks, so the period is (ILR + 1) x (PR + 1). Counting up, and in the capture and PWM modes,
// the prescaler extends the counter: it holds the count's upper bits (24-bit and 48-bit counts).
// A time-out (0 counting down, the load counting up) sets TnTORIS, reloads at the next clock (a
// periodic count times out every load + 1 counts), triggers the ADC with TnOTE, starts the next
// timer of the daisy chain that waits for it (TnWOT: Timer A waits for Timer B of the module
// before, Timer B for Timer A of its own), and ends a one-shot count (TnEN cleared). Enabling a
// half starts it from its load (down) or 0 (up). Writes to the load take effect at once (a
// down-count restarts from the new value) or, with TnILD, at the next time-out; writes to the
// match likewise with TnMRSU. TnSNAPS keeps the count of the last time-out in TnR. In PWM mode the
// counter counts down from the load; the output rises at each reload and falls when the count
// reaches the match; a match above the load keeps it high, a match equal to it keeps it low
// (high with TnPLO). TnPWML inverts it, TnEVENT picks the edges that set CnERIS with TnPWMIE.
// Capture modes take TnEVENT's edges from the CCP pin's level as the board gives it. TnSTALL stops
// a half while the debugger halts the core. GPTMSYNC (Timer 0) times out the halves it names.
//
// Not modelled: the real-time clock mode (GPTMCFG 1: nothing counts), the write update error of
// the wide timers (WUERIS is never set), a synchroniser's delay or the minimum pulse width on the
// CCP inputs (an edge is taken at the cycle it happens), and the capture and PWM modes in a
// concatenated configuration, which the chip does not have (nothing counts).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/timer/count_sequence.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"
#include "sim/wires/net.h"

namespace sim {

class Timer : public RegisterBlock {
public:
    static constexpr unsigned kHalves = 2;  // Timer A and Timer B; CCP0 and CCP1

    // `wide`: a 32/64-bit wide timer. `instance` is n of Timer n or Wide Timer n.
    Timer(Clock& clock, ChipClocks& clocks, DebugHalt& debug, unsigned instance, bool wide);
    static std::unique_ptr<Block> build(const BlockSite& site);      // Timer n
    static std::unique_ptr<Block> buildWide(const BlockSite& site);  // Wide Timer n
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() override;

    // The counts follow the clock: TnR, TnV and TnPV are not steady while a half counts.
    bool readIsSteady(std::uint32_t offset) override;
    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&lines_[0], &lines_[1]}; }
    void addState(BlockState& state) const override;
    // Its configuration, and for `a` and `b` the mode, whether it counts and its value.
    void writeState(json::Object& state) const override;

    bool wide() const { return wide_; }
    unsigned instance() const { return instance_; }
    // What the state report shows: GPTMCFG's configuration ("concatenated", "split", "rtc"),
    // each half's mode ("idle", "one-shot", "periodic", "edge count", "edge time", "pwm"), whether
    // it counts and its value as GPTMTnV reads it.
    const char* configurationName() const;
    const char* modeName(unsigned h) const;
    bool counting(unsigned h) const { return halves_.at(h).counting; }
    std::uint32_t value(unsigned h) const { return valueRead(h); }

    // --- What the chip and the board join the module to.
    // The level of CCP0 (Timer A) or CCP1 (Timer B) as the pin carrying it reads.
    void setCaptureInput(unsigned ccp, bool high);
    // What the module drives on CCP0 or CCP1: its PWM output, nothing in the other modes.
    Drive ccpDrive(unsigned ccp) const;
    Signal<unsigned> ccpDriveChanged;  // with the CCP whose drive changed
    // The ADC trigger: each time-out of a half with TnOTE set, in one-shot and periodic mode.
    Signal<> adcTrigger;
    // The daisy chain: out at each time-out of Timer B (split) or of the concatenated timer, in to
    // Timer A of the next module.
    Signal<> chainOut;
    void chainIn();
    // Timer 0's GPTMSYNC, as written: the board hands each module its two bits.
    Signal<std::uint32_t> syncWritten;
    // A time-out of the halves named, as GPTMSYNC makes it.
    void sync(bool timerA, bool timerB);

private:
    enum class Mode { Idle, OneShot, Periodic, EdgeCount, EdgeTime, Pwm };

    // How one counter runs, from the registers.
    struct Config {
        Mode mode = Mode::Idle;
        bool up = false;
        bool truePrescaler = false;  // a split down-count in one-shot or periodic mode
        unsigned counterBits = 0;    // 16 or 32 split, 32 or 64 concatenated
        unsigned prescaleBits = 0;   // 8 or 16 split, none concatenated
    };

    struct Half {
        // The load and match the count runs with; the registers' values once they take effect.
        std::uint64_t load = 0, prescale = 0, match = 0, prescaleMatch = 0;
        bool loadPending = false;   // TnILD: the load written waits for the next time-out
        bool matchPending = false;  // TnMRSU: the match written waits likewise
        bool waiting = false;       // enabled, waiting for the daisy chain's trigger
        bool counting = false;
        // The count: sequence_ from tick `startTick` while counting; `held` while not.
        CountSequence sequence;
        std::uint64_t startTick = 0;
        std::uint64_t held = 0;
        std::uint64_t captured = 0;  // TnR in edge-time and snapshot modes
        bool snapshot = false;       // a snapshot was taken since the count started
        bool input = false;          // the CCP level last seen
        bool output = false;         // the PWM output as the pin carries it (TnPWML applied)
        Drive drive = Drive::None;   // what the CCP pin was last told
        std::optional<Clock::EventId> event;
        std::uint64_t eventTick = 0;
    };

    void defineRegisters();
    Config config(unsigned h) const;
    bool concatenated() const;
    std::uint32_t reg(std::uint32_t offset) const { return registers().value(offset); }
    std::uint32_t mode(unsigned h) const;
    std::uint32_t control(unsigned h) const;  // half h's GPTMCTL bits, at Timer A's places

    // The registers' load and match of a half, as the count takes them: in a concatenated
    // configuration Timer B's registers hold the upper half.
    std::uint64_t loadRegister(unsigned h) const;
    std::uint64_t matchRegister(unsigned h) const;
    std::uint64_t prescaleRegister(unsigned h) const;
    std::uint64_t prescaleMatchRegister(unsigned h) const;
    void takeLoad(unsigned h);
    void takeMatch(unsigned h);

    // The count as a value: the prescaler's bits above the counter's, or for a true prescaler
    // the counter times (PR + 1) plus the prescaler.
    CountSequence sequenceFor(unsigned h, std::uint64_t start) const;
    std::uint64_t top(unsigned h) const;
    std::optional<std::uint64_t> matchValue(unsigned h) const;
    std::uint64_t counterPart(unsigned h, std::uint64_t value) const;
    std::uint64_t prescalerPart(unsigned h, std::uint64_t value) const;
    std::uint64_t withCounter(unsigned h, std::uint64_t value, std::uint64_t counter) const;
    std::uint64_t countNow(unsigned h) const;

    // TnR, TnV, TnPS and TnPV as read.
    std::uint32_t timerRead(unsigned h) const;
    std::uint32_t valueRead(unsigned h) const;
    std::uint32_t snapshotPrescaleRead(unsigned h) const;
    std::uint32_t prescaleRead(unsigned h) const;
    // The register view of a count: Timer A's word, or Timer B's of a concatenated count.
    std::uint32_t viewOf(unsigned h, std::uint64_t value) const;
    void valueWritten(unsigned h, std::uint32_t value);

    void controlWritten(std::uint32_t before);
    void modeWritten(unsigned h);
    void configurationWritten();
    void loadWritten(unsigned h);
    void matchWritten(unsigned h);

    // Starts half h from its load (or 0), or holds it.
    void start(unsigned h);
    void stop(unsigned h);
    // Counts or holds as its enable, the daisy chain and the stall say, keeping its count.
    void follow(unsigned h);
    void restartFrom(unsigned h, std::uint64_t value);
    bool shouldCount(unsigned h) const;
    bool enabled(unsigned h) const;
    void schedule(unsigned h);
    void scheduleFrom(unsigned h, std::uint64_t tick);
    void scheduleAt(unsigned h, TimerTicks tick);
    void eventDue(unsigned h);
    void timeOut(unsigned h, std::uint64_t tick);
    void edge(unsigned h, bool rising);
    bool takesEdge(unsigned h, bool rising) const;

    bool pwmAsserted(unsigned h, std::uint64_t value) const;
    // The PWM output from the count; `fromCount`: a change the count made, which TnPWMIE reports.
    void updateOutput(unsigned h, bool fromCount = false);
    void raise(std::uint32_t bits);
    void updateLines();

    Clock& clock_;
    DebugHalt& debug_;
    const unsigned instance_;
    const bool wide_;
    ClockDomain ticks_;
    std::array<Half, kHalves> halves_{};
    std::array<Signal<bool>, kHalves> lines_;
    std::array<bool, kHalves> lineHigh_{};
    Subscription haltWatch_;
};

}  // namespace sim
