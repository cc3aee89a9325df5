#pragma once
// UART0: its registers, the receive and transmit FIFOs, the interrupt status and the line itself.
// A written byte leaves the transmit shift register one frame time later at the line rate the
// divisors and line control give; the host side of the line hands received bytes in whole. In
// loopback (UARTCTL.LBE) the transmitter's frames reach the UART's own receiver instead.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "board/regs/uart.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class Uart : public RegisterBlock {
public:
    static constexpr std::size_t kFifoDepth = 16;  // with LCRH.FEN; one entry without

    explicit Uart(Clock& clock);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;
    ~Uart() override;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    // Receive (a single request while the receive FIFO holds a byte, a burst one at its trigger
    // level) and transmit (single while there is room, burst at or below the trigger level), each
    // only while UARTDMACTL enables it. Their completions raise the UART's interrupt.
    std::vector<DmaRequest*> dmaRequests() override { return {&rxDma_, &txDma_}; }
    void addState(BlockState& state) const override;

    // Host side of the line: each byte as its stop bit ends, with that time.
    Signal<Cycles, std::uint8_t> transmitted;
    // Each byte as its start bit goes out, for those who draw the line bit by bit.
    Signal<Cycles, std::uint8_t> frameStarted;
    // A frame that has just arrived on the receive line, with the UARTDR error bits (FE, PE, BE)
    // its receiver found. Returns false when the byte is lost: the receiver is off, or the
    // receive FIFO is full (which raises the overrun error).
    bool receive(std::uint8_t byte, std::uint32_t errors = 0);

    // The interrupt line: high while UARTMIS is not 0. Emitted on every change of level.
    bool interruptAsserted() const { return maskedInterrupts() != 0; }
    Signal<bool> interruptChanged;

    // Length of one frame (start, data, parity and stop bits) at the line settings latched by
    // the last UARTLCRH write, in system clock cycles; 0 while the divisor is not valid.
    Cycles frameCycles() const;
    Cycles frameSixtyFourths() const;  // the same in 1/64ths of a cycle, exactly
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
    std::uint32_t flags() const;
    std::uint32_t readData();
    std::uint32_t nextData() const;  // what readData() would return, nothing popped
    void writeData(std::uint32_t value);
    void lineControlWritten(std::uint32_t before);
    void startTransmit();
    void finishTransmit();
    // FIFO trigger levels from UARTIFLS, in entries.
    std::size_t receiveTrigger() const;
    std::size_t transmitTrigger() const;
    std::uint32_t maskedInterrupts() const;
    // Raises (or clears) raw interrupt bits; tells the interrupt line's listeners of a change.
    void setRaw(std::uint32_t bits, bool on);
    void updateFifoInterrupts();
    void updateDmaRequests();
    void restartReceiveTimeout();

    Clock& clock_;
    DmaRequest rxDma_;
    DmaRequest txDma_;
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
    Cycles lineRemainder_ = 0;  // 1/64ths of a cycle carried from frame to frame
    Clock::EventId shiftEvent_ = 0;
    bool rxAtTrigger_ = false;  // FIFO levels against their trigger, for the level-crossing interrupts
    bool txAtTrigger_ = true;
    bool lineAsserted_ = false;
    bool timeoutPending_ = false;
    Clock::EventId timeoutEvent_ = 0;
};

}  // namespace sim
