/*
 * Turns register writes and trigger events into timed conversions whose results software reads
 * from per-sequencer FIFOs. The register table built in the constructor is the entry point, its
 * hooks calling the methods below. A trigger marks a sequencer pending, startNext gives the free
 * converter to one of those pending, and startStep and finishStep then alternate through a
 * scheduled clock event until the sequence ends. At most one conversion exists at a time: running_
 * holds it and stepEvent_ is its event, so whatever stops one clears both. Interrupt lines follow
 * from ADCRIS, ADCIM and ADCDCISC, so code that changes one of these calls updateLines afterwards.
 */
#include "sim/peripherals/adc/adc.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sim {

namespace {

constexpr unsigned kStepBits = 4;  // ADCSSMUXn, ADCSSCTLn and ADCSSDCn give each step four bits
constexpr std::uint32_t kCodeMax = ADC_FULL_SCALE - 1;
constexpr std::uint32_t kDifferentialInputs = 2;  // a pair: AIN(2n) minus AIN(2n + 1)

// The datasheet's temperature sensor: TEMP = 147.5 - 75 x VREF x CODE / 4096, in degrees Celsius.
constexpr double kSensorOffsetCelsius = 147.5;
constexpr double kSensorCelsiusPerVolt = 75.0;

// Bits of a register that give every step of sequencer n `perStep` bits.
constexpr std::uint32_t stepMask(unsigned sequencer, std::uint32_t perStep) {
    std::uint32_t mask = 0;
    // Each step owns one group of four bits, and perStep fills it from the low end: for a
    // sequencer of four steps, perStep 1 gives 0x1111 and perStep 0xF gives 0xFFFF.
    for (unsigned step = 0; step < Adc::kDepth[sequencer]; ++step) mask |= perStep << (kStepBits * step);
    return mask;
}

// Samples a second of ADCPC.SR: between the four documented settings, the next lower rate.
std::uint64_t sampleRate(std::uint32_t pc) {
    const std::uint32_t sr = pc & ADCPC_SR_M;
    // Tested from the fastest setting down, so a value between two settings falls through to the
    // slower one.
    if (sr >= ADCPC_SR_1M) return Adc::kMaximumRate;
    if (sr >= ADCPC_SR_500K) return Adc::kMaximumRate / 2;
    if (sr >= ADCPC_SR_250K) return Adc::kMaximumRate / 4;
    return Adc::kMaximumRate / 8;
}

// Limits are applied while the value is still a double, because converting a negative or too large
// double to an unsigned integer is undefined. The negated comparison sends a NaN to 0 as well. A
// fraction of 0.5 gives 2048, and 1.0 scales to 4096 and is held at 4095.
std::uint32_t clampedCode(double fraction) {
    const double scaled = std::floor(fraction * ADC_FULL_SCALE);
    if (!(scaled > 0)) return 0;
    return scaled >= kCodeMax ? kCodeMax : static_cast<std::uint32_t>(scaled);
}

}  // namespace

// The hooks capture this, so the block has to stay at one address for as long as its registers are
// in use; copying is deleted in the class.
Adc::Adc(Clock& clock, ClockSignal& adcClock) : clock_(clock), adcClock_(clock, adcClock) {
    const auto linesFollow = [this](std::uint32_t, std::uint32_t) { updateLines(); };
    std::vector<Register> rows{
        {"ADCACTSS", ADCACTSS, 0, ADCACTSS_ASEN_ALL | ADCACTSS_ADEN_ALL, Access::ReadWrite, 32, 0,
         [this](std::uint32_t stored) { return stored | (busy() ? ADCACTSS_BUSY : 0u); },
         [this](std::uint32_t, std::uint32_t before) { enablesWritten(before); }},
        {"ADCRIS", ADCRIS, 0, 0, Access::ReadOnly, 32, 0,
         [this](std::uint32_t stored) { return stored | (reg(ADCDCISC) ? ADCRIS_INRDC : 0u); }},
        {"ADCIM", ADCIM, 0, ADC_INT_SS_ALL | ADCIM_DCONSS_ALL, Access::ReadWrite, 32, 0, {}, linesFollow},
        // Reads ADCRIS as ADCIM masks it; writing 1 clears that sequencer's ADCRIS bit.
        {"ADCISC", ADCISC, 0, ADC_INT_SS_ALL, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return maskedStatus(); },
         [this](std::uint32_t written, std::uint32_t) {
             // The status lives in ADCRIS and ADCISC is worked out on each read, so the write
             // clears bits there and leaves nothing stored here. The lines are updated last, once
             // the cleared bits can lower them.
             registers().value(ADCRIS) &= ~(written & ADC_INT_SS_ALL);
             registers().value(ADCISC) = 0;
             updateLines();
         }},
        {"ADCOSTAT", ADCOSTAT, 0, ADC_INT_SS_ALL, Access::WriteOneToClear},
        {"ADCEMUX",
         ADCEMUX,
         0,
         0xFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { triggerFrom(ADCEMUX_ALWAYS); }},
        {"ADCUSTAT", ADCUSTAT, 0, ADC_INT_SS_ALL, Access::WriteOneToClear},
        {"ADCTSSEL", ADCTSSEL, 0, ADCTSSEL_WRITABLE},
        {"ADCSSPRI", ADCSSPRI, ADCSSPRI_RESET, ADCSSPRI_WRITABLE},
        {"ADCSPC", ADCSPC, 0, ADCSPC_PHASE_M},
        // Keeps SYNCWAIT; the sequencer bits and GSYNC act and read 0.
        {"ADCPSSI",
         ADCPSSI,
         0,
         ADCPSSI_SYNCWAIT,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { processorInitiate(written); }},
        {"ADCSAC", ADCSAC, 0, ADCSAC_AVG_M},
        {"ADCDCISC", ADCDCISC, 0, (1u << ADC_DIGITAL_COMPARATORS) - 1, Access::WriteOneToClear, 32, 0, {}, linesFollow},
        {"ADCCTL", ADCCTL, 0, ADCCTL_VREF | ADCCTL_DITHER},
    };
    for (unsigned n = 0; n < kSequencers; ++n) {
        const std::string ss = std::to_string(n);
        const std::uint32_t base = ADC_SS(n);
        // Only fields of steps the sequencer has are writable: all 32 bits for SS0, the low 16 for
        // SS1 and SS2, the low four for SS3.
        const std::uint32_t steps = stepMask(n, (1u << kStepBits) - 1);
        rows.push_back({"ADCSSMUX" + ss, base + ADCSSMUX, 0, steps});
        rows.push_back({"ADCSSCTL" + ss, base + ADCSSCTL, n == kSequencers - 1 ? ADCSSCTL3_RESET : 0, steps});
        // Two ways to look at the FIFO: popFifo removes the entry, while the last hook gives the
        // entry at the tail and changes neither the FIFO nor ADCUSTAT.
        rows.push_back({"ADCSSFIFO" + ss,
                        base + ADCSSFIFO,
                        0,
                        0,
                        Access::ReadOnly,
                        32,
                        0,
                        [this, n](std::uint32_t) { return popFifo(n); },
                        {},
                        [this, n](std::uint32_t) { return sequencers_[n].fifo[sequencers_[n].tail]; }});
        rows.push_back({"ADCSSFSTAT" + ss, base + ADCSSFSTAT, ADCSSFSTAT_EMPTY, 0, Access::ReadOnly, 32, 0,
                        [this, n](std::uint32_t) { return fifoStatus(n); }});
        rows.push_back({"ADCSSOP" + ss, base + ADCSSOP, 0, stepMask(n, 1)});
        rows.push_back({"ADCSSDC" + ss, base + ADCSSDC, 0, steps});
    }
    rows.push_back({"ADCDCRIC", ADCDCRIC, 0, ADCDCRIC_WRITABLE, Access::WriteOnly});
    for (unsigned n = 0; n < ADC_DIGITAL_COMPARATORS; ++n)
        rows.push_back({"ADCDCCTL" + std::to_string(n), ADCDCCTL(n), 0, ADCDCCTL_WRITABLE});
    for (unsigned n = 0; n < ADC_DIGITAL_COMPARATORS; ++n)
        rows.push_back({"ADCDCCMP" + std::to_string(n), ADCDCCMP(n), 0, ADCDCCMP_WRITABLE});
    rows.push_back({"ADCPP", ADCPP, ADCPP_RESET, 0, Access::ReadOnly});
    rows.push_back({"ADCPC", ADCPC, ADCPC_SR_1M, ADCPC_SR_M});
    rows.push_back({"ADCCC", ADCCC, 0, ADCCC_CS_M});
    define(std::move(rows));
}

// The scheduled callback calls finishStep on this object, so it must not outlive it.
Adc::~Adc() { clock_.cancel(stepEvent_); }

std::unique_ptr<Block> Adc::build(const BlockSite& site) {
    return std::make_unique<Adc>(site.clock, site.clocks.piosc);
}

std::vector<Signal<bool>*> Adc::interruptLines() { return {&lines_[0], &lines_[1], &lines_[2], &lines_[3]}; }

// Registers are reset first because updateLines derives the levels from them; a line that was high
// is then seen to fall. Connected inputs stay connected.
void Adc::reset() {
    RegisterBlock::reset();
    clock_.cancel(stepEvent_);
    stepEvent_ = 0;
    running_.reset();
    sequencers_ = {};
    updateLines();
}

void Adc::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    for (unsigned n = 0; n < kSequencers; ++n) {
        const Sequencer& s = sequencers_[n];
        const std::string ss = "SS" + std::to_string(n) + " ";
        for (unsigned entry = 0; entry < kDepth[n]; ++entry)
            state.emplace_back(ss + "FIFO " + std::to_string(entry), s.fifo[entry]);
        state.insert(state.end(), {{ss + "head", s.head},
                                   {ss + "tail", s.tail},
                                   {ss + "count", s.count},
                                   {ss + "pending", s.pending},
                                   {ss + "awaits GSYNC", s.awaitsSync}});
    }
    // An idle converter shows sequencer 0 and step 0, the same as SS0 on its first step; only
    // "converting" tells the two apart.
    state.insert(state.end(), {{"converting", running_.has_value()},
                               {"converting sequencer", running_ ? running_->sequencer : 0},
                               {"converting step", running_ ? running_->step : 0}});
    for (unsigned n = 0; n < kSequencers; ++n) state.emplace_back("line SS" + std::to_string(n), lineLevels_[n]);
}

// A channel number past the last input throws std::out_of_range.
void Adc::connectInput(unsigned channel, AnalogInput input) { inputs_.at(channel) = std::move(input); }

std::uint32_t Adc::triggerSource(unsigned sequencer) const {
    return (reg(ADCEMUX) >> ADCEMUX_SHIFT(sequencer)) & ADCEMUX_EM_M;
}

std::uint32_t Adc::stepControl(unsigned sequencer, unsigned step) const {
    return (reg(ADC_SS(sequencer) + ADCSSCTL) >> ADCSSCTL_SHIFT(step)) & ((1u << kStepBits) - 1);
}

void Adc::gpioTriggered() { triggerFrom(ADCEMUX_EXTERNAL); }

void Adc::timerTriggered() { triggerFrom(ADCEMUX_TIMER); }

void Adc::pwmTriggered(unsigned module, unsigned generator) {
    if (generator >= ADC_PWM_GENERATORS) return;
    if (((reg(ADCTSSEL) >> ADCTSSEL_PS_SHIFT(generator)) & ADCTSSEL_PS_M) != module) return;
    // Relies on the ADCEMUX codes of the PWM generators being consecutive, generator 2 being
    // ADCEMUX_PWM0 + 2.
    triggerFrom(ADCEMUX_PWM0 + generator);
}

void Adc::triggerFrom(std::uint32_t source) {
    for (unsigned n = 0; n < kSequencers; ++n)
        if (triggerSource(n) == source) trigger(n);
}

// Pending is a flag and not a count: triggers that come while one is already waiting merge into
// it. One that comes while the sequencer's own sequence runs makes it run once more. A disabled
// sequencer forgets the trigger.
void Adc::trigger(unsigned sequencer) {
    if (!enabled(sequencer)) return;
    sequencers_[sequencer].pending = true;
    startNext();
}

void Adc::processorInitiate(std::uint32_t written) {
    registers().value(ADCPSSI) = written & ADCPSSI_SYNCWAIT;
    for (unsigned n = 0; n < kSequencers; ++n) {
        if (!(written & ADCPSSI_SS(n)) || !enabled(n) || triggerSource(n) != ADCEMUX_PROCESSOR) continue;
        if (written & ADCPSSI_SYNCWAIT)
            sequencers_[n].awaitsSync = true;
        else
            trigger(n);
    }
    // Comes after the loop, so that sequencers this same write set waiting with SYNCWAIT are
    // already marked when the listeners call globalSync.
    if (written & ADCPSSI_GSYNC) gsyncWritten.emit();
}

void Adc::globalSync() {
    for (unsigned n = 0; n < kSequencers; ++n) {
        if (!sequencers_[n].awaitsSync) continue;
        sequencers_[n].awaitsSync = false;
        trigger(n);
    }
}

void Adc::enablesWritten(std::uint32_t before) {
    // Sequencers that were enabled before the write and no longer are: with SS0 and SS1 enabled, a
    // write that leaves only SS0 gives SS1 alone. Their FIFOs keep what they hold.
    const std::uint32_t disabled = before & ~reg(ADCACTSS) & ADCACTSS_ASEN_ALL;
    for (unsigned n = 0; n < kSequencers; ++n) {
        if (!(disabled & ADCACTSS_ASEN(n))) continue;
        sequencers_[n].pending = sequencers_[n].awaitsSync = false;
        if (running_ && running_->sequencer == n) {
            clock_.cancel(stepEvent_);
            stepEvent_ = 0;
            running_.reset();
        }
    }
    triggerFrom(ADCEMUX_ALWAYS);
    // Stopping a sequence may have freed the converter for one that was pending from another
    // trigger source, which the line above would not start.
    startNext();
}

void Adc::startNext() {
    if (running_) return;
    std::optional<unsigned> next;
    std::uint32_t best = 0;
    for (unsigned n = 0; n < kSequencers; ++n) {
        if (!sequencers_[n].pending) continue;
        const std::uint32_t priority = (reg(ADCSSPRI) >> ADCSSPRI_SHIFT(n)) & ADCSSPRI_M;
        // The strict comparison leaves a tie with the lower number: with SS0 at priority 2 and SS1
        // and SS2 at 1, all pending, SS1 is taken.
        if (!next || priority < best) {
            next = n;
            best = priority;
        }
    }
    if (!next) return;
    // Cleared as the sequence starts, so that a trigger arriving during it counts as a new one.
    sequencers_[*next].pending = false;
    startStep(*next, 0);
}

std::uint64_t Adc::sampleTicks() const {
    const std::uint64_t rate = sampleRate(reg(ADCPC));
    // Rounds up, so a sample is never shorter than the rate allows and takes at least one tick of
    // a running clock: 16 MHz at 125,000 samples a second gives 128 ticks.
    return (adcClock_.hz() + rate - 1) / rate;
}

void Adc::startStep(unsigned sequencer, unsigned step) {
    running_ = Conversion{sequencer, step, sample(sequencer, step)};
    // AVG is an exponent: 2 means 4 samples, which at 16 ticks each take 64 ticks. Values above
    // the largest setting count as that setting.
    const std::uint64_t samples = std::uint64_t{1} << std::min(reg(ADCSAC) & ADCSAC_AVG_M, ADCSAC_AVG_MAX);
    stepEvent_ = adcClock_.scheduleIn(samples * sampleTicks(), [this] { finishStep(); });
}

void Adc::finishStep() {
    stepEvent_ = 0;
    // A copy, because startStep replaces running_ and the end of the sequence empties it.
    const Conversion done = *running_;
    const std::uint32_t control = stepControl(done.sequencer, done.step);
    // The result goes in before the interrupt is raised, so that a handler finds it in the FIFO.
    // ADCRIS is set even when ADCIM masks it.
    push(done.sequencer, done.result);
    if (control & ADCSSCTL_IE) {
        registers().value(ADCRIS) |= ADC_INT_SS(done.sequencer);
        updateLines();
    }
    // Without an END bit the sequence stops at the sequencer's depth: SS1 after step 3, SS3 after
    // its only step.
    const bool last = (control & ADCSSCTL_END) || done.step + 1 == kDepth[done.sequencer];
    if (!last) {
        startStep(done.sequencer, done.step + 1);
        return;
    }
    running_.reset();
    // An always-triggered sequencer queues again instead of restarting directly, so a pending one
    // of higher priority gets its turn between two sequences. running_ is emptied first, since
    // startNext does nothing while it is set.
    if (triggerSource(done.sequencer) == ADCEMUX_ALWAYS && enabled(done.sequencer))
        sequencers_[done.sequencer].pending = true;
    startNext();
}

std::uint32_t Adc::code(double volts) { return clampedCode(volts / kReferenceVolts); }

std::uint32_t Adc::differentialCode(double plus, double minus) {
    // Shifts the difference so that equal inputs land mid-scale at 2048; a difference of -3.3 V
    // gives 0.
    return clampedCode((plus - minus + kReferenceVolts) / (kDifferentialInputs * kReferenceVolts));
}

std::uint32_t Adc::temperatureCode(double celsius) {
    // The sensor's formula solved for the code, which falls as the die warms: 25 C gives 122.5 /
    // 247.5 of full scale, code 2027, and 147.5 C or more gives 0.
    return clampedCode((kSensorOffsetCelsius - celsius) / (kSensorCelsiusPerVolt * kReferenceVolts));
}

double Adc::channelVolts(unsigned channel) const {
    // The range is tested before indexing, and an empty function is never called, which would
    // throw.
    if (channel >= kChannels || !inputs_[channel]) return kUnconnectedVolts;
    return inputs_[channel]().value_or(kUnconnectedVolts);
}

std::uint32_t Adc::sample(unsigned sequencer, unsigned step) const {
    const std::uint32_t control = stepControl(sequencer, step);
    if (control & ADCSSCTL_TS) return temperatureCode(dieCelsius_);
    const unsigned input = (reg(ADC_SS(sequencer) + ADCSSMUX) >> ADCSSMUX_SHIFT(step)) & ADCSSMUX_M;
    // The field names a pair here: 1 means AIN2 minus AIN3. A pair past the last input reads 0 V
    // on both sides and gives 2048.
    if (control & ADCSSCTL_D)
        return differentialCode(channelVolts(kDifferentialInputs * input),
                                channelVolts(kDifferentialInputs * input + 1));
    return code(channelVolts(input));
}

void Adc::push(unsigned sequencer, std::uint32_t result) {
    Sequencer& s = sequencers_[sequencer];
    // Fullness is judged by count because head equals tail both when the FIFO is full and when it
    // is empty. The older results are kept.
    if (s.count == kDepth[sequencer]) {
        registers().value(ADCOSTAT) |= ADC_INT_SS(sequencer);
        return;
    }
    s.fifo[s.head] = result;
    s.head = (s.head + 1) % kDepth[sequencer];
    ++s.count;
}

std::uint32_t Adc::popFifo(unsigned sequencer) {
    Sequencer& s = sequencers_[sequencer];
    const std::uint32_t value = s.fifo[s.tail];
    if (s.count == 0) {
        registers().value(ADCUSTAT) |= ADC_INT_SS(sequencer);
        return value;
    }
    s.tail = (s.tail + 1) % kDepth[sequencer];
    --s.count;
    return value;
}

std::uint32_t Adc::fifoStatus(unsigned sequencer) const {
    const Sequencer& s = sequencers_[sequencer];
    return s.tail << ADCSSFSTAT_TPTR_SHIFT | s.head << ADCSSFSTAT_HPTR_SHIFT | (s.count == 0 ? ADCSSFSTAT_EMPTY : 0u) |
           (s.count == kDepth[sequencer] ? ADCSSFSTAT_FULL : 0u);
}

std::uint32_t Adc::maskedStatus() const {
    const std::uint32_t im = reg(ADCIM);
    std::uint32_t status = reg(ADCRIS) & im & ADC_INT_SS_ALL;
    // Any bit set in ADCDCISC raises the comparator status of every sequencer whose DCONSS bit is
    // set in ADCIM.
    if (reg(ADCDCISC)) status |= im & ADCIM_DCONSS_ALL;
    return status;
}

void Adc::updateLines() {
    const std::uint32_t status = maskedStatus();
    for (unsigned n = 0; n < kSequencers; ++n) {
        const bool high = (status & (ADC_INT_SS(n) | ADCIM_DCONSS(n))) != 0;
        // Signals changes only; repeated updates at the same level emit nothing.
        if (high == lineLevels_[n]) continue;
        lineLevels_[n] = high;
        lines_[n].emit(high);
    }
}

}  // namespace sim
