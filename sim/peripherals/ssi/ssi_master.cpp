// The SSI as master: each word from the transmit FIFO goes out as a frame whose edges are events
// on the clock, half a bit period apart. A tick is one half period; `h` counts the ticks from the
// start of the word on the line. At an edge where the master samples SSInRx it samples before
// the clock moves, and where it shifts it moves the clock before the data, so that a device on
// the other end sees the data held across its own sampling edge.
#include "sim/peripherals/ssi/ssi.h"

#include <utility>

namespace sim {

namespace {

// Ticks of a word's frame, for n bits: the last sampling edge and the frame's end.
constexpr unsigned lastSample(unsigned n) { return 2 * n; }
constexpr unsigned frameEnd(unsigned n) { return 2 * n + 2; }
// Between two Freescale words SSInFss stays high for one bit period.
constexpr unsigned kFssHighTicks = 2;

}  // namespace

void Ssi::startWhenReady() {
    if (!master() || !enabled() || frameActive_ || startEvent_ || tx_.empty() || !framesCanRun()) return;
    if (line_->ticks() < quietUntil_) {
        startEvent_ = line_->scheduleAt(quietUntil_, [this] {
            startEvent_ = 0;
            startWhenReady();
        });
        return;
    }
    startFrame();
}

void Ssi::startFrame() {
    lineFormat_ = format();
    lineBits_ = dataBits();
    lineSph_ = cr0() & SSICR0_SPH;
    lineSpo_ = lineFormat_ == Format::Freescale && (cr0() & SSICR0_SPO);
    loopback_ = cr1() & SSICR1_LBM;
    line_ = &bitClock();
    half_ = halfPeriodTicks();
    origin_ = line_->tickFrom(clock_.now());
    tick_ = frameTick_ = 0;
    nextLoaded_ = false;
    frameActive_ = true;
    txShift_ = popTransmit();
    rxShift_ = 0;
    sampled_ = 0;
    step();
}

// Most ticks only move the lines: quiet events, which the core sees when it next reaches a model.
// Those that move a word into or out of a FIFO, or end the frame, change what the core may wait
// for (an interrupt, BSY) and wake it. A quiet tick schedules the next, so while quiet ticks lead
// up to a waking one, a wake-up of its own stands at that tick's time, where a sleeping or running
// core sees it coming.
unsigned Ssi::nextWakingTick(unsigned h) const {
    const unsigned n = lineBits_;
    if (h <= lastSample(n)) return lastSample(n);
    if (h <= frameEnd(n)) return frameEnd(n);
    return frameEnd(n) + 1;  // TI's last edge
}

void Ssi::scheduleTick(std::uint64_t tick) {
    tick_ = tick;
    const auto h = static_cast<unsigned>(tick - frameTick_);
    const bool wakes = nextWakingTick(h) == h;
    tickEvent_ = line_->scheduleAt(
        origin_ + half_ * tick,
        [this] {
            tickEvent_ = 0;
            step();
        },
        wakes ? Clock::Wakes::Core : Clock::Wakes::Nothing);
    if (wakes) return;
    const std::uint64_t wakeAt = origin_ + half_ * (frameTick_ + nextWakingTick(h));
    if (wakeEvent_ && wakeAt == wakeAt_) return;
    if (wakeEvent_) clock_.cancel(wakeEvent_);
    wakeAt_ = wakeAt;
    wakeEvent_ = line_->scheduleAt(wakeAt, [this] { wakeEvent_ = 0; });
}

void Ssi::step() {
    const auto h = static_cast<unsigned>(tick_ - frameTick_);
    switch (lineFormat_) {
    case Format::Ti: stepTi(h); break;
    default: lineSph_ ? stepFreescalePhase(h) : stepFreescaleNoPhase(h); break;
    }
}

void Ssi::setClock(bool active) { clockPin.drive(active != lineSpo_ ? Drive::High : Drive::Low); }

void Ssi::presentBit(unsigned bit) { transmitPin.drive((txShift_ >> bit) & 1 ? Drive::High : Drive::Low); }

void Ssi::sampleBit() {
    const bool bit = loopback_ ? (txShift_ >> (lineBits_ - 1 - sampled_)) & 1 : receivePin.high();
    rxShift_ = static_cast<std::uint16_t>(rxShift_ << 1 | bit);
    ++sampled_;
}

// SPH = 0: SSInFss low, half a period later the first bit, then the clock's first edge samples
// it and its second shifts the next one out. SSInFss goes high one period after the last sample.
void Ssi::stepFreescaleNoPhase(unsigned h) {
    const unsigned n = lineBits_;
    if (h == 0) {
        setFrame(false);
    } else if (h == 1) {
        presentBit(n - 1);
    } else if (h <= lastSample(n) && h % 2 == 0) {
        sampleBit();
        setClock(true);
        if (sampled_ == n) pushReceived(rxShift_);
    } else if (h < frameEnd(n)) {
        setClock(false);
        if (const unsigned shifted = (h - 1) / 2; shifted < n) presentBit(n - 1 - shifted);
    } else {
        quietUntil_ = origin_ + half_ * (tick_ + kFssHighTicks);
        return endFrame();
    }
    scheduleTick(tick_ + 1);
}

// SPH = 1: half a period after SSInFss falls the clock's first edge shifts the first bit out and
// its second samples it. With another word waiting at the last sample, that word follows at once
// with SSInFss still low.
void Ssi::stepFreescalePhase(unsigned h) {
    const unsigned n = lineBits_;
    if (h == 0) {
        setFrame(false);
    } else if (h % 2 == 1 && h < lastSample(n)) {
        setClock(true);
        presentBit(n - (h + 1) / 2);
    } else if (h <= lastSample(n)) {
        sampleBit();
        setClock(false);
        if (h == lastSample(n)) {
            pushReceived(rxShift_);
            if (master() && enabled() && !tx_.empty() && framesCanRun()) {
                txShift_ = popTransmit();
                rxShift_ = 0;
                sampled_ = 0;
                frameTick_ = tick_;
            } else {
                return scheduleTick(tick_ + frameEnd(n) - h);
            }
        }
    } else {
        quietUntil_ = origin_ + half_ * (tick_ + kFssHighTicks);
        return endFrame();
    }
    scheduleTick(tick_ + 1);
}

// TI: SSInFss is high for the clock period before the word; each rising edge shifts a bit out,
// each falling edge samples one, and the rising edge after the last sample moves the word into
// the receive FIFO. A word waiting when the last bit goes out gets its SSInFss pulse then.
void Ssi::stepTi(unsigned h) {
    const unsigned n = lineBits_;
    if (h == 0) {
        setClock(true);
        setFrame(true);
    } else if (h == 1) {
        setClock(false);
    } else if (h == 2) {
        setClock(true);
        setFrame(false);
        presentBit(n - 1);
    } else if (h % 2 == 1 && h <= lastSample(n) + 1) {
        setClock(false);
        sampleBit();
    } else if (h <= lastSample(n)) {
        setClock(true);
        presentBit(n - h / 2);
        if (h == lastSample(n) && master() && enabled() && !tx_.empty() && framesCanRun()) {
            nextWord_ = popTransmit();
            nextLoaded_ = true;
            setFrame(true);
        }
    } else if (h == frameEnd(n)) {
        setClock(true);
        pushReceived(rxShift_);
        if (std::exchange(nextLoaded_, false)) {
            txShift_ = nextWord_;
            rxShift_ = 0;
            sampled_ = 0;
            frameTick_ = tick_ - 2;
            setFrame(false);
            presentBit(n - 1);
        } else {
            transmitPin.drive(Drive::None);
        }
    } else {
        setClock(false);
        return endFrame();
    }
    scheduleTick(tick_ + 1);
}

void Ssi::endFrame() {
    frameActive_ = false;
    driveIdle();
    updateInterrupts();
    startWhenReady();
}

}  // namespace sim
