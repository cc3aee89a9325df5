#pragma once
// PWM0 or PWM1: four generators, each a 16-bit counter (count-down, or count-up/down with
// PWMnCTL.MODE) on the PWM clock that System Control gives (the system clock, or that divided by
// RCC's PWM divider), with two outputs, pwmA and pwmB, driven by the actions PWMnGENA and PWMnGENB
// take at the counter's events (zero, load, CMPA and CMPB counting up or down). The optional
// dead-band generator makes pwmA' from pwmA with its rising edge delayed by PWMnDBRISE and pwmB'
// from pwmA inverted with its rising edge delayed by PWMnDBFALL; without it pwmA' and pwmB' are
// pwmA and pwmB. Generator n's pwmA' and pwmB' are outputs MnPWM(2n) and MnPWM(2n+1): an output
// enabled in PWMENABLE carries its signal, inverted where PWMINVERT says, and a disabled one is
// low. The writes of PWMnLOAD, CMPA and CMPB take effect when the counter next reaches 0 (locally
// synchronised) or at the first 0 after PWMCTL's GLOBALSYNCn asks for it (globally), as PWMnCTL's
// update bits choose; GENA, GENB, the dead-band registers and each output's enable (PWMENUPD) may
// also take effect at once. An event enabled in PWMnINTEN sets its PWMnRIS bit, and the generator's
// interrupt line is high while PWMnRIS has a bit set and PWMINTEN enables it; an event enabled
// among PWMnINTEN's trigger bits triggers the ADCs. Every change is an event scheduled for the
// PWM clock tick at which it happens, so that a change of the PWM clock's rate moves it; the
// counter reads its value from the ticks so far.
//
// Where the datasheet leaves it open this model takes one way:
// - when events coincide on one output only the highest takes effect: zero, load, then compare B
//   down, B up, A down, A up; an event whose action is "do nothing" gives way to the next;
// - the update at 0 happens before that zero's actions, which already use the new values;
// - while a generator is disabled its counter holds, and every buffered write takes effect at once;
//   enabled again, it counts on from where it stopped;
// - writing PWMSYNC restarts the counters at 0 at once;
// - PWMnRIS only records events PWMnINTEN enables, and PWMnISC reads PWMnRIS.
// Not modelled: the fault inputs (the fault registers are stored and no fault ever occurs; the
// fault interrupt line stays low), the debug stall (PWMnCTL.DEBUG is stored; simulated time does
// not pass while the core is halted).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/regs/pwm.h"
#include "sim/events/signal.h"
#include "sim/peripherals/pwm/pwm_counter.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"
#include "sim/time/clock_signal.h"

namespace sim {

class Pwm : public RegisterBlock {
public:
    static constexpr unsigned kGenerators = PWM_GENERATORS;
    static constexpr unsigned kOutputs = PWM_OUTPUTS;

    // `pwmClock` is the clock the counters count.
    Pwm(Clock& clock, ClockSignal& pwmClock);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Pwm(const Pwm&) = delete;
    Pwm& operator=(const Pwm&) = delete;
    ~Pwm() override;

    void reset() override;
    // Generators 0 to 3, then the fault line.
    std::vector<Signal<bool>*> interruptLines() override;
    void addState(BlockState& state) const override;
    // PWMnCOUNT follows the clock while its generator runs.
    bool readIsSteady(std::uint32_t offset) override;

    // The level of output MnPWMn as it leaves the block, and each change of one (output, level).
    bool output(unsigned n) const { return outputs_ >> n & 1u; }
    Signal<unsigned, bool> outputChanged;
    // Generator n's ADC trigger, at each event its PWMnINTEN trigger bits enable.
    Signal<unsigned> adcTriggered;

private:
    // A register whose write waits for its generator's update point.
    enum Buffered : unsigned { Load, CmpA, CmpB, GenA, GenB, DbCtl, DbRise, DbFall, kBuffered };
    struct Generator {
        std::array<std::uint32_t, kBuffered> active{};  // the values in force
        std::uint32_t localPending = 0;                 // bit per Buffered: waits for the next 0
        std::uint32_t globalPending = 0;                // waits for the next 0 after GLOBALSYNCn
        bool running = false;
        // Running: the counter was at `phase` at PWM clock `tick`; stopped: it holds `held`.
        std::uint64_t tick = 0;
        std::uint64_t phase = 0;
        std::uint32_t held = 0;
        bool heldDown = true;
        std::uint64_t lastEventTick = 0;  // the clock whose events were last taken
        bool pwmA = false, pwmB = false;
        bool deadA = false, deadB = false;  // pwmA' and pwmB'
        Clock::EventId event = 0;
        Clock::EventId riseA = 0, riseB = 0;  // a dead-band delayed rising edge under way
        std::uint32_t ris = 0;
    };

    std::uint32_t reg(std::uint32_t offset) const { return registers().value(offset); }
    std::uint32_t genReg(unsigned g, std::uint32_t offset) const { return reg(PWM_GEN(g) + offset); }
    void defineRegisters();

    // PWM clocks and simulated time.
    std::uint64_t now() const { return pwmClock_.ticks(); }

    PwmCounter counter(unsigned g) const;
    std::uint64_t phaseAt(unsigned g, std::uint64_t tick) const;
    std::uint32_t countNow(unsigned g) const;
    // Stops the counter where it is now (running or not stays as it was).
    void freeze(unsigned g);
    void restart(unsigned g, std::uint64_t tick, std::uint32_t value, bool down);

    void controlWritten(unsigned g, std::uint32_t before);
    void bufferedWritten(unsigned g, Buffered which);
    unsigned updateMode(unsigned g, Buffered which) const;
    // Takes the pending writes of generator g: local ones, and global ones with `global`.
    void applyPending(unsigned g, bool global);
    void globalSyncWritten();
    void syncWritten(std::uint32_t written);
    void enableWritten();

    // What happens at the generator's events.
    std::uint32_t interest(unsigned g) const;
    void schedule(unsigned g);
    void takeEvents(unsigned g);
    static bool acted(std::uint32_t actions, std::uint32_t events, bool level);
    void setSignals(unsigned g, bool a, bool b);
    void deadBand(unsigned g);
    void riseDelayed(unsigned g, bool outputA);

    void updateOutputs();
    std::uint32_t moduleRawStatus() const;
    void updateLines();

    Clock& clock_;
    ClockDomain pwmClock_;

    std::array<Generator, kGenerators> generators_{};
    std::uint32_t enabledOutputs_ = 0;  // PWMENABLE in force
    std::uint32_t pendingEnables_ = 0;  // outputs whose PWMENABLE bit waits for their generator's 0
    std::uint32_t outputs_ = 0;
    std::array<Signal<bool>, kGenerators + 1> lines_;
    std::array<bool, kGenerators + 1> lineLevels_{};
};

}  // namespace sim
