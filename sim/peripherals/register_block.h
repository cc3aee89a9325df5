#pragma once
// A peripheral model that implements some offsets of its page and reports accesses to the rest.
// The board forwards each report to the bus, which treats it like an access to an address that no
// model serves: recorded, told to the fault listeners and, in strict mode, thrown.
#include <cstdint>

#include "sim/bus/peripheral.h"
#include "sim/events/signal.h"

namespace sim {

class RegisterBlock : public Peripheral {
public:
    struct UnknownAccess {
        bool write;
        std::uint32_t offset;
        std::uint32_t value;  // value written; 0 for reads
    };

    Signal<const UnknownAccess&> unknownAccess;

protected:
    void reportUnknown(bool write, std::uint32_t offset, std::uint32_t value) const {
        unknownAccess.emit({write, offset, value});
    }
};

}  // namespace sim
