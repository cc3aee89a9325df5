#pragma once
// The peripheral address space: which model serves which address, and the report of every
// access that no model serves or that reaches a block whose clock is gated off.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/bus/peripheral.h"
#include "sim/bus/unmodelled_accesses.h"
#include "sim/events/signal.h"

namespace sim {

struct BusFault {
    enum class Kind { Unmapped, Unclocked };
    Kind kind;
    bool write;
    std::uint32_t address;
    std::uint32_t value;  // value written; 0 for reads

    std::string describe() const;
};

struct BusError : std::runtime_error {
    explicit BusError(const BusFault& f) : std::runtime_error(f.describe()), fault(f) {}
    BusFault fault;
};

class Bus {
public:
    struct Region {
        std::uint32_t base;
        std::uint32_t size;
        Peripheral* peripheral;
        std::function<bool()> clocked;  // empty: always clocked
        std::string name;

        bool contains(std::uint32_t address) const { return address - base < size; }
        bool isClocked() const { return !clocked || clocked(); }
    };

    void map(std::uint32_t base, std::uint32_t size, Peripheral& peripheral, std::string name,
             std::function<bool()> clocked = {});
    // Maps a block in front of whatever serves its addresses so far, so that it serves them
    // instead: a test's stand-in for a model.
    void mapInFront(std::uint32_t base, std::uint32_t size, Peripheral& peripheral, std::string name,
                    std::function<bool()> clocked = {});
    const std::vector<Region>& regions() const { return regions_; }
    const Region* find(std::uint32_t address) const;

    // Accesses as the host register layer makes them. A bad access is reported and reads 0.
    std::uint32_t read(std::uint32_t address);
    void write(std::uint32_t address, std::uint32_t value);

    // Every bad access, in order. In strict mode a bad access also throws BusError.
    void report(const BusFault& fault);
    const std::vector<BusFault>& faults() const { return faults_; }
    void setStrict(bool strict) { strict_ = strict; }
    Signal<const BusFault&> faulted;  // emitted with every bad access, before strict mode throws

    // Accesses to blocks the chip has but no model serves; they are not faults.
    UnmodelledAccesses unmodelled;

private:
    const Region* checked(std::uint32_t address, bool write, std::uint32_t value);

    std::vector<Region> regions_;
    std::vector<BusFault> faults_;
    bool strict_ = false;
};

}  // namespace sim
