#pragma once
// UART0: data, flag, divisor, line-control and control registers, the receive and transmit
// FIFOs, and the line itself. A written byte leaves the transmit shift register one frame time
// later at the line rate the divisors and line control give; the host side of the line hands
// received bytes in whole.
#include <cstdint>
#include <deque>

#include "board/regs/uart.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class Uart : public RegisterBlock {
public:
    static constexpr std::size_t kFifoDepth = 16;  // with LCRH.FEN; one entry without

    explicit Uart(Clock& clock) : clock_(clock) {}
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;
    ~Uart() override;

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;

    // Host side of the line: each byte as its stop bit ends, with that time.
    Signal<Cycles, std::uint8_t> transmitted;
    // Each byte as its start bit goes out, for those who draw the line bit by bit.
    Signal<Cycles, std::uint8_t> frameStarted;
    // A frame that has just arrived on the receive line. Returns false when the byte is lost:
    // the receiver is off, or the receive FIFO is full (which raises the overrun error).
    bool receive(std::uint8_t byte);

    // Length of one frame (start, data, parity and stop bits) at the line settings latched by
    // the last UARTLCRH write, in system clock cycles; 0 while the divisor is not valid.
    Cycles frameCycles() const;
    std::uint32_t lineControl() const { return lcrh_; }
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
    Cycles frameSixtyFourths() const;  // frame length in 1/64ths of a cycle
    std::uint32_t flags() const;
    std::uint32_t readData();
    void writeData(std::uint32_t value);
    void startTransmit();
    void finishTransmit();

    Clock& clock_;
    std::uint32_t ibrd_ = 0;
    std::uint32_t fbrd_ = 0;
    std::uint32_t lcrh_ = 0;
    std::uint32_t ctl_ = UARTCTL_RESET;
    std::uint32_t cc_ = 0;
    // The divisors as the baud generator uses them: IBRD, FBRD and LCRH form one register on the
    // chip that is loaded when LCRH is written.
    std::uint32_t lineIbrd_ = 0;
    std::uint32_t lineFbrd_ = 0;

    std::uint32_t rsr_ = 0;
    bool overrunPending_ = false;  // reported with the next byte read from UARTDR
    std::deque<Received> rx_;
    std::deque<std::uint8_t> tx_;
    bool shifting_ = false;
    std::uint8_t shiftByte_ = 0;
    Cycles lineRemainder_ = 0;  // 1/64ths of a cycle carried from frame to frame
    Clock::EventId shiftEvent_ = 0;
};

}  // namespace sim
