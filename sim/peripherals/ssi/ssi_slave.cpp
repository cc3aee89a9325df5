// The SSI as slave: it follows the edges an outside master puts on SSInClk and SSInFss. In the
// Freescale modes it is selected while SSInFss is low; it samples SSInRx on the edge its SPO and
// SPH name (the first edge with SPH = 0, the second with SPH = 1) and puts the next bit on
// SSInTx on the other. In TI frames SSInFss high at a falling edge starts a word at the next
// rising edge. A selection that ends inside a word drops the bits of that word.
//
// Each word leaves the transmit FIFO as it begins: as SSInFss falls, or at the first edge of a
// word that follows another inside one selection.
#include "sim/peripherals/ssi/ssi.h"

namespace sim {

void Ssi::slaveBeginWord() {
    lineFormat_ = format();
    lineBits_ = dataBits();
    lineSph_ = cr0() & SSICR0_SPH;
    lineSpo_ = cr0() & SSICR0_SPO;
    loopback_ = cr1() & SSICR1_LBM;
    slaveInWord_ = true;
    rxShift_ = 0;
    sampled_ = 0;
    txShift_ = popTransmit();  // 0 when the FIFO is empty
    updateInterrupts();
}

void Ssi::slaveRelease() {
    slaveInWord_ = slaveArmed_ = false;
    sampled_ = 0;
    transmitPin.drive(Drive::None);
    updateInterrupts();
}

void Ssi::slavePresent() {
    if ((cr1() & SSICR1_SOD) || lineBits_ == 0 || sampled_ >= lineBits_) return transmitPin.drive(Drive::None);
    presentBit(lineBits_ - 1 - sampled_);
}

void Ssi::slaveSample() {
    sampleBit();
    if (sampled_ == lineBits_) pushReceived(rxShift_);
}

void Ssi::slaveFrameChanged(bool high) {
    if (!slaveRuns() || format() != Format::Freescale || dataBits() == 0) return;
    if (high) return slaveRelease();
    slaveBeginWord();
    slavePresent();
}

void Ssi::slaveClockChanged(bool high) {
    if (!slaveRuns() || dataBits() == 0) return;
    if (format() == Format::Ti) {
        if (!high) {
            if (slaveInWord_ && sampled_ < lineBits_) slaveSample();
            if (framePin.high()) slaveArmed_ = true;
        } else if (slaveArmed_) {
            slaveArmed_ = false;
            slaveBeginWord();
            slavePresent();
        } else if (slaveInWord_) {
            if (sampled_ < lineBits_) return slavePresent();
            slaveRelease();
        }
        return;
    }
    if (format() != Format::Freescale || framePin.high()) return;
    const bool phase = cr0() & SSICR0_SPH;
    const bool samplingEdge = high == (((cr0() & SSICR0_SPO) != 0) == phase);
    if (!slaveInWord_) {
        // SSInFss stayed low after a word: with SPH = 1 the next word starts at its first edge,
        // with SPH = 0 (which wants SSInFss high between words) at its first sampling edge.
        if (!samplingEdge && !phase) return;
        slaveBeginWord();
    }
    if (!samplingEdge) return slavePresent();
    slaveSample();
    if (sampled_ == lineBits_) {
        slaveInWord_ = false;
        updateInterrupts();
    }
}

}  // namespace sim
