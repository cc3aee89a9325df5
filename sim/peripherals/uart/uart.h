#pragma once
// A UART module (UART0-UART7, one model for all): its registers, the receive and transmit FIFOs,
// the interrupt status and the line itself. A written byte leaves the transmit shift register one
// frame time later at the line rate the divisors and line control give, counted in ticks of the
// baud clock UARTCC selects (the system clock, or PIOSC), so that a change of that clock's rate
// moves the frame under way and the receive time-out with it; the host side of the line hands
// received bytes in whole. In loopback (UARTCTL.LBE) the transmitter's frames reach the UART's own receiver instead.
// UART1 has the modem flow-control lines: with CTSEN a frame starts only while U1CTS is asserted,
// and U1RTS follows the receive FIFO (RTSEN) or UARTCTL.RTS. Each direction requests the µDMA when
// UARTDMACTL enables it: single while one byte can move, burst past the FIFO's trigger level.
//
// Not modelled: IrDA (SIREN), smart card (SMART), 9-bit mode, the break (LCRH.BRK) and LIN; their
// bits are kept as written. A UARTCC value other than PIOSC's runs from the system clock; a frame
// or time-out under way keeps the baud clock it started on when UARTCC is written (the datasheet
// has it written only while the UART is disabled). In loopback the modem lines are not looped back.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "board/regs/uart.h"
#include "sim/events/signal.h"
#include "sim/peripherals/dma_request.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"

namespace sim {

class Uart : public RegisterBlock {
public:
    static constexpr std::size_t kFifoDepth = 16;        // with LCRH.FEN; one entry without
    static constexpr unsigned kFlowControlInstance = 1;  // the module with U1RTS and U1CTS
    static constexpr std::uint64_t kSixtyFourths = 64;   // parts of a tick frameSixtyFourths() counts

    // `clocks`: the baud clocks it may run from; `instance`: n of UARTn.
    Uart(Clock& clock, ChipClocks& clocks, unsigned instance = 0);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;
    ~Uart() override;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    // Receive (a single request while the receive FIFO holds a byte, a burst one at its trigger
    // level) and transmit (single while there is room, burst while it holds fewer bytes than its
    // trigger level), each only while UARTDMACTL enables it. Their completions pend the UART's
    // interrupt.
    std::vector<DmaRequest*> dmaRequests() override { return {&rxDma_, &txDma_}; }
    void addState(BlockState& state) const override;
    // Whether it is enabled, the bit rate and frame it latched, the FIFOs' fill, whether it
    // transmits, loopback; UART1's modem lines.
    void writeState(json::Object& state) const override;

    unsigned instance() const { return instance_; }

    // Host side of the line: each byte as its stop bit ends, with that time.
    Signal<Time, std::uint8_t> transmitted;
    // Each byte as its start bit goes out, for those who draw the line bit by bit.
    Signal<Time, std::uint8_t> frameStarted;
    // A frame that has just arrived on the receive line, with the UARTDR error bits (FE, PE, BE)
    // its receiver found. Returns false when the byte is lost: the receiver is off, or the
    // receive FIFO is full (which raises the overrun error).
    bool receive(std::uint8_t byte, std::uint32_t errors = 0);

    // The interrupt line: high while UARTMIS is not 0. Emitted on every change of level.
    bool interruptAsserted() const { return maskedInterrupts() != 0; }
    Signal<bool> interruptChanged;

    // The modem lines of UART1 (the others have none and ignore both). The level of U1CTS as
    // the pin muxed to it carries it: asserted is low on the pin.
    void setClearToSend(bool asserted);
    bool clearToSend() const { return cts_; }
    // U1RTS: asserted is low on the pin.
    bool requestToSend() const { return rtsAsserted_; }
    Signal<bool> requestToSendChanged;

    // The clock the baud generator counts, as UARTCC selects it.
    const ClockDomain& baudClock() const;
    // Length of one frame (start, data, parity and stop bits) at the line settings latched by
    // the last UARTLCRH write, in ticks of the baud clock; 0 while the divisor is not valid or
    // the clock does not run.
    std::uint64_t frameTicks() const;
    std::uint64_t frameSixtyFourths() const;                                // the same in 1/64ths of a tick, exactly
    Time frameTime() const { return baudClock().period() * frameTicks(); }  // at the clock's rate now
    std::uint32_t lineControl() const { return registers().value(UARTLCRH); }
    bool receiverEnabled() const;
    bool transmitterEnabled() const;
    std::size_t receiveCount() const { return rx_.size(); }
    std::size_t transmitCount() const { return tx_.size(); }

private:
    struct Received {
        std::uint8_t data;
        std::uint32_t errors;  // UARTDR error bits 8-11 that go with this byte
    };

    std::size_t depth() const;
    std::uint32_t ctl() const { return registers().value(UARTCTL); }
    bool hasFlowControl() const { return instance_ == kFlowControlInstance; }
    std::uint32_t flags() const;
    std::uint32_t readData();
    std::uint32_t nextData() const;  // what readData() would return, nothing popped
    void writeData(std::uint32_t value);
    void lineControlWritten(std::uint32_t before);
    void controlWritten();
    void startTransmit();
    void finishTransmit();
    // FIFO trigger levels from UARTIFLS, in entries.
    std::size_t receiveTrigger() const;
    std::size_t transmitTrigger() const;
    std::uint32_t maskedInterrupts() const;
    // Raises (or clears) raw interrupt bits; tells the interrupt line's listeners of a change.
    void setRaw(std::uint32_t bits, bool on);
    // After every change of a FIFO's fill: the level interrupts, U1RTS and the µDMA requests.
    void fifoChanged();
    void updateFifoInterrupts();
    void updateRequestToSend();
    void updateDmaRequests();
    void receiveError();
    void restartReceiveTimeout();

    Clock& clock_;
    ClockDomain systemClock_;
    ClockDomain piosc_;
    const unsigned instance_;
    // The line settings as the baud generator and the frame logic use them: IBRD, FBRD and LCRH
    // form one register on the chip that is loaded when LCRH is written.
    std::uint32_t lineIbrd_ = 0;
    std::uint32_t lineFbrd_ = 0;

    bool overrunPending_ = false;  // reported with the next byte read from UARTDR
    std::deque<Received> rx_;
    std::deque<std::uint8_t> tx_;
    bool shifting_ = false;
    bool loopedBack_ = false;  // the frame in the shift register goes to the own receiver
    std::uint8_t shiftByte_ = 0;
    std::uint64_t lineRemainder_ = 0;  // 1/64ths of a tick carried from frame to frame
    Clock::EventId shiftEvent_ = 0;
    bool rxAtTrigger_ = false;  // FIFO levels against their trigger, for the level-crossing interrupts
    bool txAtTrigger_ = true;
    bool lineAsserted_ = false;
    bool timeoutPending_ = false;
    Clock::EventId timeoutEvent_ = 0;
    bool cts_ = false;  // the board's U1CTS input; outside the chip, so a reset keeps it
    bool rtsAsserted_ = false;
    DmaRequest rxDma_;
    DmaRequest txDma_;
};

}  // namespace sim
