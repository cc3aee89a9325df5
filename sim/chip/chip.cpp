/*
 * Builds the blocks from the table rows and wires them to the bus, the interrupt controller and
 * each other. The constructor works in a fixed order: create the blocks, find System Control, map
 * the regions, find the interrupt controller, then connect interrupt lines, ADC triggers and DMA
 * requests. After that, control runs through the subscriptions, whose callbacks hold pointers and
 * references into this object and its blocks. A table that disagrees with its models ends
 * construction with std::logic_error.
 */
#include "sim/chip/chip.h"

#include <set>
#include <utility>

#include "board/regs/scb.h"
#include "sim/chip/dma_channels.h"
#include "sim/peripherals/adc/adc.h"
#include "sim/peripherals/dwt/dwt.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/peripherals/pwm/pwm.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/sysctl/sysctl.h"
#include "sim/peripherals/timer/timer.h"
#include "sim/peripherals/udma/udma.h"
#include "sim/peripherals/unmodelled/unmodelled_block.h"

namespace sim {

// Each entry keeps a reference to its row, so the table must outlive the chip.
Chip::Chip(Clock& clock, Bus& bus, std::span<const BlockRow> table) : clocks(clock), bus_(bus) {
    blocks_.reserve(table.size());
    for (const BlockRow& row : table) {
        // A block without a clock gate gets instance 0.
        const BlockSite site{clock, clocks, debugHalt, row.name, row.gate ? row.gate->instance : 0, storage};
        blocks_.push_back(
            {row, row.model ? row.model(site) : std::make_unique<UnmodelledBlock>(row.name, bus_.unmodelled)});
    }
    // Must come before the map() calls, since the clock test of a gated region holds a reference
    // to System Control.
    sysctl_ = &only<SysCtl>();
    // The models first, then the stand-ins: an address look-up meets the blocks in use first.
    for (const Entry& e : blocks_)
        if (e.modelled()) map(e);
    for (const Entry& e : blocks_)
        if (!e.modelled()) map(e);
    nvic_ = &only<SystemControlSpace>();
    // The core's debug blocks take DEMCR and the access's privilege from the system control space.
    for (Dwt* dwt : blocksOf<Dwt>()) dwt->attach(*nvic_);
    for (const Entry& e : blocks_) {
        const std::vector<Signal<bool>*> lines = e.block->interruptLines();
        // A line is matched to its interrupt number by position alone, so the counts must agree: a
        // PWM row with five numbers needs a model returning five lines.
        if (lines.size() != e.row.interrupts.size())
            throw std::logic_error(std::string(e.row.name) + ": its row names " +
                                   std::to_string(e.row.interrupts.size()) + " interrupt lines, the model raises " +
                                   std::to_string(lines.size()));
        for (std::size_t n = 0; n < lines.size(); ++n) connectLine(*lines[n], e.row.interrupts[n]);
        // The cause is stored before the core is asked to reset, so takeRequestedResetCause()
        // finds it. Of several requests before the reset, the last one's cause stays.
        subscriptions_.push_back(e.block->systemResetRequested.subscribe([this](ResetCause cause) {
            requestedReset_ = cause;
            nvic_->requestSystemReset();
        }));
    }
    connectAdcTriggers();
    connectDmaRequests(*nvic_);
}

void Chip::connectAdcTriggers() {
    // The analog comparators' triggers are not modelled.
    const std::vector<Adc*> adcs = blocksOf<Adc>();
    for (Adc* adc : adcs) {
        // The inner loop includes the ADC itself, so a GSYNC write reaches the module that made it
        // as well as the others.
        for (Adc* other : adcs) subscriptions_.push_back(adc->gsyncWritten.subscribe([other] { other->globalSync(); }));
        for (GpioPort* port : blocksOf<GpioPort>())
            subscriptions_.push_back(port->adcTrigger.subscribe([adc] { adc->gpioTriggered(); }));
        for (Timer* timer : blocksOf<Timer>())
            subscriptions_.push_back(timer->adcTrigger.subscribe([adc] { adc->timerTriggered(); }));
        // Walks the entries instead of using blocksOf(), because the PWM module number comes from
        // the row's gate.
        for (const Entry& e : blocks_)
            if (auto* pwm = dynamic_cast<Pwm*>(e.block.get()))
                subscriptions_.push_back(
                    pwm->adcTriggered.subscribe([adc, module = e.row.gate ? e.row.gate->instance : 0](
                                                    unsigned generator) { adc->pwmTriggered(module, generator); }));
    }
}

// Counts the high lines of each input, so one line falling does not hide another that is still
// high. With two watchdogs on one input the count goes 1, 2, 1, 0 and the input drops only at 0.
void Chip::connectLine(Signal<bool>& line, unsigned irq) {
    if (irq >= highLines_.size()) highLines_.resize(irq + 1, 0);
    // Each subscription remembers its own line's last level, starting low. Without that, a level
    // signalled twice would be counted twice, and a first low would wrap the unsigned count. The
    // count is reached by index, since a later resize may move the vector.
    subscriptions_.push_back(line.subscribe([this, irq, high = false](bool level) mutable {
        if (level == high) return;
        high = level;
        highLines_[irq] = level ? highLines_[irq] + 1 : highLines_[irq] - 1;
        nvic_->setInterruptLine(irq, highLines_[irq] != 0);
    }));
}

void Chip::connectDmaRequests(SystemControlSpace& nvic) {
    const std::vector<Udma*> controllers = blocksOf<Udma>();
    // Keyed by entry and request number; a request may have several assignments and still counts
    // once.
    std::set<std::pair<const Entry*, unsigned>> assigned;
    for (const DmaAssignment& a : dmaAssignments()) {
        for (const Entry& e : blocks_) {
            if (e.row.name != std::string_view(a.block) || !e.modelled()) continue;
            const std::vector<DmaRequest*> requests = e.block->dmaRequests();
            if (requests.empty()) continue;  // a model that makes no requests yet
            if (a.request >= requests.size())
                throw std::logic_error(std::string(e.row.name) + ": a channel assignment names its request " +
                                       std::to_string(a.request) + ", the model makes " +
                                       std::to_string(requests.size()));
            DmaRequest& request = *requests[a.request];
            // Checked before the look-up below, which indexes the row's interrupts without a
            // bounds check.
            if (request.interruptLine() >= e.row.interrupts.size())
                throw std::logic_error(std::string(e.row.name) + ": a request completes on an interrupt line it lacks");
            const unsigned irq = e.row.interrupts[request.interruptLine()];
            // A completion interrupt is a pulse: pending until taken, whatever the line's level.
            for (Udma* dma : controllers)
                dma->connect(a.channel, a.encoding, request, [&nvic, irq] { nvic.setPending(EXC_IRQ0 + irq); });
            assigned.insert({&e, a.request});
        }
    }
    // The reverse check: a request that no assignment names, for instance after a block's name
    // changed in only one table, stops construction instead of never being served.
    for (const Entry& e : blocks_)
        for (unsigned n = 0; n < e.block->dmaRequests().size(); ++n)
            if (!assigned.count({&e, n}))
                throw std::logic_error(std::string(e.row.name) + ": request " + std::to_string(n) +
                                       " has no channel assignment");
}

// The clock test stays empty for a row without a gate, which the bus takes as always clocked.
// Otherwise it asks System Control at each call, so gating changes show at once.
void Chip::map(const Entry& entry) {
    std::function<bool()> clocked;
    if (entry.row.gate)
        clocked = [&sysctl = *sysctl_, gate = *entry.row.gate] { return sysctl.clocked(gate.kind, gate.instance); };
    bus_.map(entry.row.base, entry.row.size, *entry.block, entry.row.name, std::move(clocked));
    subscriptions_.push_back(
        entry.block->unknownAccess.subscribe([this, base = entry.row.base](const Block::UnknownAccess& a) {
            // The model knows only offsets, so the base is added back to report the full address.
            // In strict mode this call throws BusError out through the model's access.
            bus_.report({BusFault::Kind::Unmapped, a.write, base + a.offset, a.value});
        }));
}

// Drops any pending request, so takeRequestedResetCause() has to be called before this. The cause
// is recorded last, after System Control has gone through its own reset in the loop.
void Chip::reset(ResetCause cause) {
    requestedReset_.reset();
    for (const Entry& e : blocks_) e.block->reset();
    sysctl_->recordReset(cause);
}

// Taking the cause clears it, so a second call without a new request returns Software.
ResetCause Chip::takeRequestedResetCause() {
    const ResetCause cause = requestedReset_.value_or(ResetCause::Software);
    requestedReset_.reset();
    return cause;
}

}  // namespace sim
