#pragma once
// A block the chip has but the simulator does not model (a QEI, a CAN controller, the USB, ...).
// Its registers read 0 and take writes without effect, and every access is recorded in the
// run's report of unmodelled accesses, so that firmware touching it is seen, not silently served.
// Its clock gate still applies: the chip maps it behind the block's gating bit, and an access
// while that clock is off faults as on any modelled block.
#include <cstdint>
#include <string>

#include "sim/bus/unmodelled_accesses.h"
#include "sim/peripherals/block.h"

namespace sim {

class UnmodelledBlock : public Block {
public:
    UnmodelledBlock(std::string name, UnmodelledAccesses& report) : name_(std::move(name)), report_(report) {}

    std::uint32_t read(std::uint32_t offset) override {
        report_.record(name_, offset, false);
        return 0;
    }
    void write(std::uint32_t offset, std::uint32_t) override { report_.record(name_, offset, true); }
    std::optional<std::uint32_t> peek(std::uint32_t) override { return 0; }
    // It holds nothing: a reset has nothing to put back.
    void reset() override {}

    const std::string& name() const { return name_; }

private:
    std::string name_;
    UnmodelledAccesses& report_;
};

}  // namespace sim
