#pragma once
// ADC0 or ADC1: one 12-bit converter serving four sample sequencers (8, 4, 4 and 1 steps, each
// with a FIFO as deep). An enabled sequencer (ADCACTSS) starts on the trigger ADCEMUX selects:
// the processor (ADCPSSI, with SYNCWAIT and GSYNC across both ADCs), the GPIO pins whose
// GPIOADCCTL bit is set, a timer's ADC trigger, a PWM generator of the module ADCTSSEL names, or
// always (sampled over and over). The converter runs one sequence at a time, picking among the
// triggered ones by ADCSSPRI (equal priorities: the lower-numbered sequencer first); a sequence
// runs from its first step to the step marked END (or its last). Each step samples the input its
// ADCSSMUX field names (or the temperature sensor with TS, or a pair of inputs with D), takes
// 2^ADCSAC.AVG sample times at the rate ADCPC sets (1 Msps at reset), and pushes the average into
// the sequencer's FIFO; a result that finds the FIFO full is dropped and sets ADCOSTAT, a read of
// an empty FIFO returns the entry at its tail again and sets ADCUSTAT. IE on a step sets the
// sequencer's ADCRIS bit; each sequencer has its interrupt line (ADCISC, masked by ADCIM).
// ADCACTSS.BUSY reads 1 while a sequence is sampled. The converter runs from its 16 MHz ADC clock,
// PIOSC here, whatever the system clock: a sample at 1 Msps is 16 of its ticks.
//
// Where the datasheet leaves it open this model takes one way:
// - the processor trigger starts only sequencers whose ADCEMUX field selects the processor;
// - a channel is the pin's voltage only while the pin is in analog mode (GPIOAMSEL set, GPIODEN
//   clear, GPIOAFSEL set); otherwise, and for a pin nobody drives, it reads 0 V; AIN12-15 read 0 V;
// - the reference is always 3.3 V (ADCCTL.VREF is stored); a result is floor(V / 3.3 V x 4096),
//   and a differential pair floor((V+ - V- + 3.3 V) / 6.6 V x 4096), both clamped to 0..4095;
// - the temperature sensor gives the code the datasheet's TEMP = 147.5 - 75 x 3.3 V x CODE / 4096
//   gives back for the die's temperature (25 C unless set), TS taking precedence over D;
// - a step samples its input once, as it starts, and averaging takes the time of all its samples;
// - ADCPC values between the four rates run at the next lower rate (0 at 125 ksps, above 7 at 1 Msps);
// - clearing a sequencer's ASEN drops its pending trigger and stops its sequence at once, the
//   step being sampled giving no result.
// Not modelled: the digital comparators (their registers are stored, they never compare), the
// analog comparators' triggers, PB4's legacy external trigger while Port B's GPIOADCCTL is 0, the
// sample phase (ADCSPC is stored), dithering, uDMA requests.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/regs/adc.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"
#include "sim/time/clock_signal.h"

namespace sim {

class Adc : public RegisterBlock {
public:
    static constexpr unsigned kSequencers = ADC_SEQUENCERS;
    static constexpr std::array<unsigned, kSequencers> kDepth{8, 4, 4, 1};  // steps and FIFO entries
    static constexpr unsigned kChannels = ADC_INPUTS;
    static constexpr double kReferenceVolts = 3.3;
    static constexpr double kUnconnectedVolts = 0.0;  // what a channel reads with nothing to sample
    static constexpr double kResetDieCelsius = 25.0;
    static constexpr std::uint64_t kMaximumRate = 1'000'000;  // samples a second

    // The voltage an analog input brings to the converters now; nullopt while its pin does not
    // reach them.
    using AnalogInput = std::function<std::optional<double>()>;

    // `adcClock` is the converter's clock, which the sample rate divides.
    Adc(Clock& clock, ClockSignal& adcClock);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Adc(const Adc&) = delete;
    Adc& operator=(const Adc&) = delete;
    ~Adc() override;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override;  // SS0's to SS3's
    void addState(BlockState& state) const override;

    // --- Inputs from the board and the chip. The die's temperature is the chip's surroundings,
    // not its state: a reset keeps it.
    void connectInput(unsigned channel, AnalogInput input);
    void setDieTemperature(double celsius) { dieCelsius_ = celsius; }
    double dieTemperature() const { return dieCelsius_; }
    // A trigger event from each source ADCEMUX can select.
    void gpioTriggered();
    void timerTriggered();
    void pwmTriggered(unsigned module, unsigned generator);
    // GSYNC was written in this ADC or the other: what waits for it starts.
    void globalSync();
    // This ADC's ADCPSSI was written with GSYNC, which starts both ADCs.
    Signal<> gsyncWritten;

    bool busy() const { return running_.has_value(); }
    // Ticks of the ADC clock of one sample at the rate ADCPC sets.
    std::uint64_t sampleTicks() const;
    // The code a voltage converts to, and the one the temperature sensor gives at `celsius`.
    static std::uint32_t code(double volts);
    static std::uint32_t differentialCode(double plus, double minus);
    static std::uint32_t temperatureCode(double celsius);

private:
    struct Sequencer {
        std::array<std::uint32_t, kDepth[0]> fifo{};
        unsigned head = 0;  // next entry to write
        unsigned tail = 0;  // next entry to read
        unsigned count = 0;
        bool pending = false;     // triggered, waiting for the converter
        bool awaitsSync = false;  // started through ADCPSSI with SYNCWAIT, waiting for GSYNC
    };
    struct Conversion {
        unsigned sequencer;
        unsigned step;
        std::uint32_t result;  // sampled as the step started
    };

    std::uint32_t reg(std::uint32_t offset) const { return registers().value(offset); }
    bool enabled(unsigned sequencer) const { return reg(ADCACTSS) & ADCACTSS_ASEN(sequencer); }
    std::uint32_t triggerSource(unsigned sequencer) const;
    std::uint32_t stepControl(unsigned sequencer, unsigned step) const;
    void trigger(unsigned sequencer);
    // Triggers every enabled sequencer that ADCEMUX sets to `source` (and, for `Always`, keeps
    // them triggered).
    void triggerFrom(std::uint32_t source);
    void processorInitiate(std::uint32_t written);
    void enablesWritten(std::uint32_t before);
    // The converter takes the triggered sequencer of the highest priority, if it is free.
    void startNext();
    void startStep(unsigned sequencer, unsigned step);
    void finishStep();
    std::uint32_t sample(unsigned sequencer, unsigned step) const;
    double channelVolts(unsigned channel) const;
    void push(unsigned sequencer, std::uint32_t result);
    std::uint32_t popFifo(unsigned sequencer);
    std::uint32_t fifoStatus(unsigned sequencer) const;
    std::uint32_t maskedStatus() const;
    void updateLines();

    Clock& clock_;
    ClockDomain adcClock_;
    std::array<AnalogInput, kChannels> inputs_{};
    double dieCelsius_ = kResetDieCelsius;
    std::array<Sequencer, kSequencers> sequencers_{};
    std::optional<Conversion> running_;
    Clock::EventId stepEvent_ = 0;
    std::array<Signal<bool>, kSequencers> lines_;
    std::array<bool, kSequencers> lineLevels_{};
};

}  // namespace sim
