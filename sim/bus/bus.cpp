/*
 * Routes each register access to the model mapped at its address. read() and write() both go
 * through checked(), which finds the region and tests its clock; a failed access is reported and
 * never reaches a model. Models see offsets from their region's base, not full addresses.
 */
#include "sim/bus/bus.h"

#include <cstdio>

namespace sim {

std::string BusFault::describe() const {
    char text[128];
    const char* what = kind == Kind::Unmapped ? "an address no peripheral serves" : "a peripheral whose clock is off";
    if (write)
        std::snprintf(text, sizeof text, "write of 0x%08X to %s at 0x%08X", value, what, address);
    else
        std::snprintf(text, sizeof text, "read of %s at 0x%08X", what, address);
    return text;
}

void Bus::map(std::uint32_t base, std::uint32_t size, Peripheral& peripheral, std::string name,
              std::function<bool()> clocked) {
    // Added at the end, so where regions overlap the one mapped earlier keeps serving the address.
    regions_.push_back(Region{base, size, &peripheral, std::move(clocked), std::move(name)});
}

void Bus::mapInFront(std::uint32_t base, std::uint32_t size, Peripheral& peripheral, std::string name,
                     std::function<bool()> clocked) {
    // find() returns the first match, so a region placed at the front takes over its addresses.
    regions_.insert(regions_.begin(), Region{base, size, &peripheral, std::move(clocked), std::move(name)});
}

const Bus::Region* Bus::find(std::uint32_t address) const {
    for (const Region& r : regions_)
        if (r.contains(address)) return &r;
    return nullptr;
}

void Bus::report(const BusFault& fault) {
    // Recorded and emitted before the throw, so strict mode loses no fault.
    faults_.push_back(fault);
    faulted.emit(fault);
    if (strict_) throw BusError(fault);
}

const Bus::Region* Bus::checked(std::uint32_t address, bool write, std::uint32_t value) {
    const Region* r = find(address);
    if (!r) {
        report({BusFault::Kind::Unmapped, write, address, value});
        return nullptr;
    }
    // The clock is asked at every access, so gating it on or off takes effect at once.
    if (!r->isClocked()) {
        report({BusFault::Kind::Unclocked, write, address, value});
        return nullptr;
    }
    return r;
}

std::uint32_t Bus::read(std::uint32_t address) {
    const Region* r = checked(address, false, 0);
    // With a base of 0x1000, address 0x1018 reaches the model as offset 0x18.
    return r ? r->peripheral->read(address - r->base) : 0;
}

void Bus::write(std::uint32_t address, std::uint32_t value) {
    if (const Region* r = checked(address, true, value)) r->peripheral->write(address - r->base, value);
}

}  // namespace sim
