#pragma once
// The data watchpoint and trace unit of the Cortex-M4 core (0xE0001000). CYCCNT counts processor
// cycles while DEMCR.TRCENA and DWT_CTRL.CYCCNTENA are both set, sleeping ones included, derived
// from the board's Clock so that it reads its exact value at any time; it wraps at 32 bits.
// DWT_CTRL reads NUMCOMP = 4 and the four comparators' COMP, MASK and FUNCTION registers hold
// what is written to them. Not modelled: the comparators never match (MATCHED stays 0 and no
// debug event follows), the event counters CPICNT, EXCCNT, SLEEPCNT, LSUCNT and FOLDCNT hold what
// is written without counting, PCSR takes no sample (reads 0xFFFFFFFF), and no trace packet is
// emitted. Like the rest of the private peripheral bus it answers privileged code only; the chip
// attaches it to the system control space, which holds DEMCR and knows the access's privilege.
#include <cstdint>
#include <memory>

#include "board/regs/dwt.h"
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class SystemControlSpace;

class Dwt : public RegisterBlock {
public:
    explicit Dwt(Clock& clock);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Dwt(const Dwt&) = delete;
    Dwt& operator=(const Dwt&) = delete;

    // `scs` gives DEMCR.TRCENA and whether an access is privileged, and hears of denied ones.
    // Until then TRCENA reads 0 and every access is privileged.
    void attach(SystemControlSpace& scs);

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;
    void writeLanes(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes) override;
    // CYCCNT follows the clock while it counts; every other register holds its value.
    bool readIsSteady(std::uint32_t offset) override;
    void reset() override;
    void addState(BlockState& state) const override;

    bool counting() const { return counting_; }
    std::uint32_t cycleCount() const;

private:
    // The processor cycles so far, as the board's clock counts them.
    Cycles cycles() const { return clock_.cycles(); }
    // Counts from `count` on, from now.
    void rebase(std::uint32_t count);
    // Starts or stops the count when TRCENA or CYCCNTENA has changed it.
    void recount();
    bool admitted(std::uint32_t offset, bool write);

    Clock& clock_;
    SystemControlSpace* scs_ = nullptr;
    bool traceEnabled_ = false;
    bool counting_ = false;  // TRCENA and CYCCNTENA
    // CYCCNT read countBase_ at cycle baseCycle_, and has counted since while counting().
    std::uint32_t countBase_ = 0;
    Cycles baseCycle_ = 0;
    Subscription trace_;
};

}  // namespace sim
