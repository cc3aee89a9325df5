/*
 * Sets up, triggers and reads the ADC's sample sequencers through their registers. Calls that take
 * a sequence number reduce it to a valid sequencer, then pick that sequencer's bit, field or
 * register block. Shared configuration registers are changed by read-modify-write, so the other
 * sequencers keep their settings.
 */
#include "platform/adc.h"

#include "board/reg.h"

namespace {

constexpr std::uint32_t kSequencerMask = ADC_SEQUENCERS - 1;
constexpr std::uint32_t kStepMask = 0x7;
constexpr std::uint32_t kStepField = 0xF;  // four bits a step in ADCSSMUXn and ADCSSCTLn
constexpr std::uint32_t kChannelMask = 0xF;

// Also drops the flag bits that ADCProcessorTrigger takes in the same argument.
std::uint32_t sequencer(std::uint32_t sequenceNum) { return sequenceNum & kSequencerMask; }

// Replaces the field of `mask` at `shift` in the register.
void setField(std::uint32_t address, std::uint32_t mask, unsigned shift, std::uint32_t value) {
    // Masking the value keeps an oversized one out of the neighbouring fields.
    reg::write(address, (reg::read(address) & ~(mask << shift)) | (value & mask) << shift);
}

}  // namespace

void ADCSequenceConfigure(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t trigger,
                          std::uint32_t priority) {
    const std::uint32_t n = sequencer(sequenceNum);
    const std::uint32_t source = trigger & ADCEMUX_EM_M;
    setField(base + ADCEMUX, ADCEMUX_EM_M, ADCEMUX_SHIFT(n), source);
    // Only a PWM generator source needs a module choice; its flag is read from trigger because
    // source has been masked.
    if (source >= ADC_TRIGGER_PWM0 && source <= ADC_TRIGGER_PWM3)
        setField(base + ADCTSSEL, ADCTSSEL_PS_M, ADCTSSEL_PS_SHIFT(source - ADC_TRIGGER_PWM0),
                 (trigger & ADC_TRIGGER_PWM_MOD1) ? 1 : 0);
    setField(base + ADCSSPRI, ADCSSPRI_M, ADCSSPRI_SHIFT(n), priority);
}

void ADCSequenceStepConfigure(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t step, std::uint32_t config) {
    const std::uint32_t ss = ADC_SS(sequencer(sequenceNum));
    const unsigned shift = ADCSSMUX_SHIFT(step & kStepMask);
    setField(base + ss + ADCSSMUX, kStepField, shift, config & kChannelMask);
    // The control bits sit above the channel in config; setField keeps four of them.
    setField(base + ss + ADCSSCTL, kStepField, shift, config >> ADC_CTL_SHIFT);
}

void ADCSequenceEnable(std::uint32_t base, std::uint32_t sequenceNum) {
    reg::setBits(base + ADCACTSS, ADCACTSS_ASEN(sequencer(sequenceNum)));
}

void ADCSequenceDisable(std::uint32_t base, std::uint32_t sequenceNum) {
    reg::clearBits(base + ADCACTSS, ADCACTSS_ASEN(sequencer(sequenceNum)));
}

void ADCProcessorTrigger(std::uint32_t base, std::uint32_t sequenceNum) {
    const std::uint32_t flags = sequenceNum & (ADC_TRIGGER_WAIT | ADC_TRIGGER_SIGNAL);
    reg::write(base + ADCPSSI, ADCPSSI_SS(sequencer(sequenceNum)) | flags);
}

std::uint32_t ADCIntStatus(std::uint32_t base, std::uint32_t sequenceNum, bool masked) {
    // ADCISC shows only interrupts enabled in ADCIM, ADCRIS also the others. The result is the
    // sequencer's bit, not 1.
    return reg::read(base + (masked ? ADCISC : ADCRIS)) & ADC_INT_SS(sequencer(sequenceNum));
}

void ADCIntClear(std::uint32_t base, std::uint32_t sequenceNum) {
    // Writing 1 clears a bit, so a read-modify-write here would also clear other pending
    // sequencers.
    reg::write(base + ADCISC, ADC_INT_SS(sequencer(sequenceNum)));
}

void ADCIntEnable(std::uint32_t base, std::uint32_t sequenceNum) {
    // Cleared first, or an old completion would interrupt as soon as it is unmasked.
    ADCIntClear(base, sequenceNum);
    reg::setBits(base + ADCIM, ADC_INT_SS(sequencer(sequenceNum)));
}

void ADCIntDisable(std::uint32_t base, std::uint32_t sequenceNum) {
    reg::clearBits(base + ADCIM, ADC_INT_SS(sequencer(sequenceNum)));
}

std::int32_t ADCSequenceDataGet(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t* buffer) {
    const std::uint32_t ss = base + ADC_SS(sequencer(sequenceNum));
    std::int32_t count = 0;
    // The buffer needs room for every sample read; an empty FIFO gives 0 and leaves it untouched.
    while (!(reg::read(ss + ADCSSFSTAT) & ADCSSFSTAT_EMPTY)) {  // until the FIFO is empty
        buffer[count++] = reg::read(ss + ADCSSFIFO) & ADCSSFIFO_DATA;
    }
    return count;
}

void ADCHardwareOversampleConfigure(std::uint32_t base, std::uint32_t factor) {
    // Base-2 logarithm of factor, rounded down and capped: 6 gives 2, which averages 4 samples; 0
    // and 1 give 0, no averaging.
    std::uint32_t avg = 0;
    while (avg < ADCSAC_AVG_MAX && (2u << avg) <= factor) ++avg;
    reg::write(base + ADCSAC, avg);
}
