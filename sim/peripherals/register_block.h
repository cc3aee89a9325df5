#pragma once
// A peripheral model that implements some offsets of its page and reports accesses to the rest.
// The board forwards each report to the bus, which treats it like an access to an address that no
// model serves: recorded, told to the fault listeners and, in strict mode, thrown.
#include <cstdint>
#include <functional>
#include <utility>

#include "sim/bus/peripheral.h"

namespace sim {

class RegisterBlock : public Peripheral {
public:
    using UnknownAccess = std::function<void(bool write, std::uint32_t offset, std::uint32_t value)>;

    void onUnknownAccess(UnknownAccess listener) { unknownAccess_ = std::move(listener); }

protected:
    // value is the value written; 0 for reads.
    void reportUnknown(bool write, std::uint32_t offset, std::uint32_t value) const {
        if (unknownAccess_) unknownAccess_(write, offset, value);
    }

private:
    UnknownAccess unknownAccess_;
};

}  // namespace sim
