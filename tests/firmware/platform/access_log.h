#pragma once
// A host board whose register accesses are kept in order, for the tests of the driver-library
// calls: what a call wrote, in which order, and what it read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/host/host_board.h"

namespace sim::test {

class AccessLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
    }
    // The writes made since the log was last cleared, in order.
    std::vector<RegisterAccess> writes() const {
        std::vector<RegisterAccess> found;
        for (const RegisterAccess& a : accesses)
            if (a.write) found.push_back(a);
        return found;
    }
    // Index of the first access matching, from `from` on; accesses.size() when none does.
    std::size_t find(bool write, std::uint32_t address, std::size_t from = 0) const {
        for (std::size_t n = from; n < accesses.size(); ++n)
            if (accesses[n].write == write && accesses[n].address == address) return n;
        return accesses.size();
    }
    HostBoard host;
    Subscription watch;
    std::vector<RegisterAccess> accesses;
};

}  // namespace sim::test
