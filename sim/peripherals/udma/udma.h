#pragma once
// The µDMA controller (an ARM PL230): 32 channels, each described by a control structure in
// memory (the channel control table at DMACTLBASE: the primary structures, then the alternate
// ones 0x200 further), each started by a software request (DMASWREQ) or by the peripheral request
// its DMACHMAPn field assigns it to. The modes: basic (each request moves up to an arbitration's
// worth of items, 2^ARBSIZE, or one item for a single request), auto (one request moves the whole
// transfer), ping-pong (basic on the primary and the alternate structure in turn, each completion
// switching to the other) and memory and peripheral scatter-gather (the primary copies one task
// after another into the alternate structure, which then runs it). Between arbitrations the
// controller serves the requesting channel of highest priority (DMAPRIOSET first, then the lowest
// number). It reads and writes through the same memory port as the flash controller: SRAM,
// flash for reading, and the peripherals' registers with their side effects, so a transfer to
// UARTDR reaches the UART.
//
// After each arbitration the control word's XFERSIZE holds what is left; a completed structure
// reads XFERMODE stop. A completed channel is disabled (DMAENASET), its DMACHIS bit set, and its
// completion interrupt raised: the assigned peripheral's interrupt, or the µDMA software
// interrupt (line 0) for a software channel. A bus error (nothing at the address, a write to
// flash, a read of an execute-only flash block) disables the channel and sets DMAERRCLR, which
// holds the error interrupt (line 1) high until cleared.
//
// Timing is modelled, not measured: an arbitration (reading the structure, writing its control
// word back) takes kArbitrationCycles and each item kItemCycles of the system clock. Not
// modelled: the legacy DMACHASGN (kept, but DMACHMAPn decides), the bus contention with the core,
// DMASTAT.STATE (reads idle), and source and destination sizes that differ (the source's is used).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/regs/udma.h"
#include "sim/events/signal.h"
#include "sim/peripherals/chip_storage.h"
#include "sim/peripherals/dma_request.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class Udma : public RegisterBlock {
public:
    static constexpr Cycles kArbitrationCycles = 8;
    static constexpr Cycles kItemCycles = 2;
    static constexpr unsigned kEncodings = 16;  // DMACHMAPn's 4-bit field

    Udma(Clock& clock, ChipStorage& storage);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Udma(const Udma&) = delete;
    Udma& operator=(const Udma&) = delete;
    ~Udma() override;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&softwareInterrupt, &errorInterrupt}; }
    void addState(BlockState& state) const override;

    // A peripheral's request as channel `channel`'s source under assignment `encoding`; `done`
    // raises that peripheral's interrupt when a transfer it requested completes.
    void connect(unsigned channel, unsigned encoding, DmaRequest& request, std::function<void()> done);

    Signal<bool> softwareInterrupt;  // pulsed at a software channel's completion
    Signal<bool> errorInterrupt;     // high while DMAERRCLR.ERRCLR is set

private:
    struct Source {
        DmaRequest* request = nullptr;
        std::function<void()> done;
    };
    // A channel control structure as read from memory.
    struct Structure {
        std::uint32_t address;  // of the structure itself
        std::uint32_t sourceEnd, destinationEnd, control;
    };

    std::uint32_t bits(std::uint32_t offset) const { return registers().value(offset); }
    std::uint32_t& bitsOf(std::uint32_t offset) { return registers().value(offset); }
    bool on(std::uint32_t offset, unsigned channel) const { return (bits(offset) >> channel) & 1u; }
    unsigned encoding(unsigned channel) const;
    const Source* source(unsigned channel) const;
    bool peripheralRequest(unsigned channel) const;
    bool requesting(unsigned channel) const;
    std::optional<unsigned> nextChannel() const;
    // Looks for a channel to serve once the controller is free.
    void arbitrate();
    void serve(unsigned channel);
    std::optional<Structure> readStructure(unsigned channel);
    // Moves `items` items of the structure; false on a bus error.
    bool move(const Structure& s, std::uint32_t items, std::uint32_t remaining);
    void complete(unsigned channel);
    void signalDone(unsigned channel);
    void fail(unsigned channel);
    void toggleAlternate(unsigned channel);
    void softwareRequested(std::uint32_t written);

    Clock& clock_;
    ChipStorage& storage_;
    std::array<std::array<Source, kEncodings>, UDMA_CHANNELS> sources_{};
    std::vector<Subscription> requestSubscriptions_;
    std::uint32_t softwareRequests_ = 0;  // DMASWREQ bits not yet served
    std::uint32_t running_ = 0;           // channels that go on without further requests (auto)
    bool scheduled_ = false;              // an arbitration is scheduled
    bool serving_ = false;
    Clock::EventId event_ = 0;
};

}  // namespace sim
