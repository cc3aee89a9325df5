#pragma once
// A synchronous serial interface (SSI0-SSI3): every register of the block, the two 8-entry FIFOs
// of 4- to 16-bit words, the interrupts and the uDMA requests, and the module on its pins. As
// master it clocks each word out on SSInClk, SSInFss and SSInTx with every edge at its time
// (Freescale SPI in the four SPO/SPH modes, or TI synchronous serial frames) and samples SSInRx;
// as slave it follows the edges an outside master puts on its pins. The bit clock is
// SysClk / (CPSDVSR x (1 + SCR)), from the PIOSC instead when SSICC selects it: a frame's edges
// are ticks of that clock, so a change of its rate moves the frame under way with it.
//
// Where the datasheet leaves the waveform open, the model takes one way:
// - Freescale with SPH = 0 raises SSInFss for one bit period between two words; with SPH = 1
//   back-to-back words follow without a gap. A TI frame after another starts its SSInFss pulse
//   on the previous word's last bit, and one more clock edge pair follows the last word.
// - An idle master drives SSInClk at its polarity, SSInFss high and SSInTx low (TI: clock and
//   frame low, SSInTx undriven), whether or not SSE is set; a slave drives SSInTx only while it
//   is selected (TI: in a frame) and SOD is clear, and shifts out 0 when its FIFO is empty.
// - Clearing SSE lets the word on the line finish; changes to SSICR0 and SSICPSR take effect at
//   the next word. MS keeps its value when written while SSE is set.
// - Loopback feeds the receive shifter from the transmit shifter; the pins still carry the frame.
// - The receive time-out counts 32 bit periods of the module's own bit clock, in either mode.
// - A reserved data size (DSS 0-2), MICROWIRE frames, the reserved format or CPSDVSR = 0 start
//   no frame: words stay in the transmit FIFO. A read of an empty receive FIFO gives 0.
// Not modelled: MICROWIRE, the slave's limit of SysClk / 12 on its input clock.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "board/regs/ssi.h"
#include "sim/events/signal.h"
#include "sim/peripherals/dma_request.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/signal_pins.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"

namespace sim {

class Ssi : public RegisterBlock {
public:
    static constexpr std::size_t kFifoDepth = SSI_FIFO_DEPTH;
    // The FIFO level of the half-full interrupts and burst requests.
    static constexpr std::size_t kHalfFifo = kFifoDepth / 2;
    // A receive FIFO that holds data and gets no more for this many bit periods raises RT.
    static constexpr std::uint64_t kTimeoutBits = 32;

    enum class Format { Freescale, Ti, Microwire, Reserved };

    Ssi(Clock& clock, ChipClocks& clocks);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Ssi(const Ssi&) = delete;
    Ssi& operator=(const Ssi&) = delete;
    ~Ssi() override;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    std::vector<DmaRequest*> dmaRequests() override { return {&rxRequest, &txRequest}; }
    void addState(BlockState& state) const override;
    void writeState(json::Object& state) const override;

    // The module's signals on the chip's pins: SSInClk, SSInFss, SSInRx and SSInTx.
    SignalPins clockPin;
    SignalPins framePin;
    SignalPins receivePin;
    SignalPins transmitPin;

    // The uDMA channels' requests, gated by SSIDMACTL: single while a word can move, burst while
    // half the FIFO can. A channel's completed transfer interrupts on the module's line 0, which
    // the chip pends on the NVIC.
    DmaRequest rxRequest;
    DmaRequest txRequest;

    // The interrupt line: high while SSIMIS is not 0. Emitted on every change of level.
    bool interruptAsserted() const { return (registers().value(SSIRIS) & registers().value(SSIIM)) != 0; }
    Signal<bool> interruptChanged;

    // One bit period in system clock cycles at the current settings (SCR, CPSDVSR, SSICC and the
    // clocks' rates), exact as a fraction: 0 while CPSDVSR is 0.
    double bitCycles() const;
    bool master() const { return !(cr1() & SSICR1_MS); }
    bool enabled() const { return cr1() & SSICR1_SSE; }
    bool busy() const;
    std::size_t transmitCount() const { return tx_.size(); }
    std::size_t receiveCount() const { return rx_.size(); }
    // The word sizes and formats that start frames; see the file comment.
    Format format() const;
    unsigned dataBits() const;  // DSS + 1; 0 for a reserved size

private:
    std::uint32_t cr0() const { return registers().value(SSICR0); }
    std::uint32_t cr1() const { return registers().value(SSICR1); }
    // The clock SSICC selects, and half a bit period in its ticks: CPSDVSR x (1 + SCR) / 2, a
    // whole number since CPSDVSR is even; 0 while CPSDVSR is 0 or the clock stops.
    const ClockDomain& bitClock() const;
    std::uint64_t halfPeriodTicks() const;
    bool framesCanRun() const;
    std::uint32_t status() const;
    std::uint32_t readData();
    std::uint32_t nextData() const;
    void writeData(std::uint32_t value);
    void controlWritten(std::uint32_t before);
    void pushReceived(std::uint16_t word);
    std::uint16_t popTransmit();
    std::uint16_t wordMask(unsigned bits) const { return static_cast<std::uint16_t>((1u << bits) - 1); }
    // The level bits of SSIRIS from the FIFOs, the latched ones kept; tells the line and the
    // uDMA requests of a change.
    void updateInterrupts();
    void latch(std::uint32_t bits);
    void restartTimeout();
    void cancelEvents();
    // The pins as an idle module of the current mode and format leaves them.
    void driveIdle();

    // As master (ssi_master.cpp): frames one after the other, each edge an event at its time.
    void startWhenReady();
    void startFrame();
    void step();
    void scheduleTick(std::uint64_t tick);
    unsigned nextWakingTick(unsigned h) const;
    void stepFreescaleNoPhase(unsigned h);
    void stepFreescalePhase(unsigned h);
    void stepTi(unsigned h);
    void endFrame();
    void setClock(bool active);
    void setFrame(bool high) { framePin.drive(high ? Drive::High : Drive::Low); }
    void presentBit(unsigned bit);
    void sampleBit();

    // As slave (ssi_slave.cpp): the outside master's edges on SSInClk and SSInFss.
    bool slaveRuns() const { return !master() && enabled(); }
    void slaveFrameChanged(bool high);
    void slaveClockChanged(bool high);
    void slaveBeginWord();
    void slaveSample();
    void slavePresent();
    void slaveRelease();

    Clock& clock_;
    ChipClocks& clocks_;
    ClockDomain systemClock_;
    ClockDomain piosc_;
    std::deque<std::uint16_t> tx_;
    std::deque<std::uint16_t> rx_;

    // The word on the line, as master or slave.
    Format lineFormat_ = Format::Freescale;  // latched at the word's start
    unsigned lineBits_ = 0;
    bool lineSph_ = false;
    bool lineSpo_ = false;
    bool loopback_ = false;
    std::uint16_t txShift_ = 0;
    std::uint16_t rxShift_ = 0;
    unsigned sampled_ = 0;  // bits sampled into rxShift_

    // Master timing: ticks are half bit periods from tick `origin_` of the bit clock `line_`,
    // both latched as the frame starts; the word on the line began at tick `frameTick_`.
    bool frameActive_ = false;
    const ClockDomain* line_;
    std::uint64_t origin_ = 0;
    std::uint64_t half_ = 0;
    std::uint64_t tick_ = 0;
    std::uint64_t frameTick_ = 0;
    bool nextLoaded_ = false;  // TI: the next word left the FIFO with its SSInFss pulse
    std::uint16_t nextWord_ = 0;
    std::uint64_t quietUntil_ = 0;  // SPH = 0: SSInFss stays high until this tick of line_ between words
    Clock::EventId tickEvent_ = 0;
    Clock::EventId startEvent_ = 0;
    Clock::EventId wakeEvent_ = 0;  // the core's wake-up at the next tick that changes what it sees
    std::uint64_t wakeAt_ = 0;      // its tick of line_

    // Slave state.
    bool slaveArmed_ = false;   // TI: SSInFss was high at a falling clock edge
    bool slaveInWord_ = false;  // a word is being shifted

    Clock::EventId timeoutEvent_ = 0;
    bool lineAsserted_ = false;
    std::vector<Subscription> subscriptions_;
};

}  // namespace sim
