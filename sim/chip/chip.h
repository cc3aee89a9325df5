#pragma once
// The chip built from its table: every block's model (or the stand-in for one not modelled) on
// the bus behind its clock gate, each of its interrupt lines on its NVIC input, and one reset
// that walks every block. Built once and never copied: the models keep references to each other.
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bus/bus.h"
#include "sim/chip/chip_table.h"
#include "sim/events/signal.h"
#include "sim/peripherals/block.h"
#include "sim/time/clock.h"

namespace sim {

class SysCtl;
class SystemControlSpace;

class Chip {
public:
    struct Entry {
        const BlockRow& row;
        std::unique_ptr<Block> block;
        bool modelled() const { return row.model != nullptr; }
    };

    Chip(Clock& clock, Bus& bus, std::span<const BlockRow> table = chipTable());
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    // Every block back to its reset state, in the table's order, as a system reset does it;
    // System Control adds the cause to those its reset cause register holds.
    void reset(ResetCause cause);
    // The cause of the system reset that a block asked for since the last one, which the core
    // performs between two instructions; without such a request the core's reset is the
    // firmware's own (AIRCR.SYSRESETREQ). Clears the request.
    ResetCause takeRequestedResetCause();

    // The blocks in the table's order.
    const std::vector<Entry>& blocks() const { return blocks_; }
    // The block of that name with a model of type T; std::out_of_range if there is none.
    template <typename T>
    T& block(std::string_view name) const {
        for (const Entry& e : blocks_)
            if (e.row.name == name)
                if (auto* typed = dynamic_cast<T*>(e.block.get())) return *typed;
        throw std::out_of_range("the chip has no such block: " + std::string(name));
    }
    // Every block with a model of type T, in the table's order.
    template <typename T>
    std::vector<T*> blocksOf() const {
        std::vector<T*> found;
        for (const Entry& e : blocks_)
            if (auto* typed = dynamic_cast<T*>(e.block.get())) found.push_back(typed);
        return found;
    }

    ChipClocks clocks;
    DebugHalt debugHalt;
    ChipStorage storage;

private:
    // The one block of type T, which the others need: the clock gates' System Control, the
    // interrupt controller.
    template <typename T>
    T& only() const {
        const std::vector<T*> found = blocksOf<T>();
        if (found.size() != 1)
            throw std::logic_error("the chip's table has " + std::to_string(found.size()) +
                                   " blocks of a kind it needs exactly one of");
        return *found.front();
    }
    void map(const Entry& entry);
    // Lines of several blocks may share an NVIC input (both watchdogs'): it is high while any is.
    void connectLine(Signal<bool>& line, unsigned irq);
    // Each block's µDMA requests to the channels the assignment table gives them.
    void connectDmaRequests(SystemControlSpace& nvic);
    // The ADCs' triggers from the other blocks: the GPIO ports, the PWM generators, the timers,
    // each other's GSYNC.
    void connectAdcTriggers();

    Bus& bus_;
    std::vector<Entry> blocks_;
    SysCtl* sysctl_ = nullptr;
    SystemControlSpace* nvic_ = nullptr;
    std::vector<unsigned> highLines_;  // by NVIC input, how many of its lines are high
    std::optional<ResetCause> requestedReset_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace sim
