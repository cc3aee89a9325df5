#include "sim/elf/symbol_name.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(SymbolName, ShowsTheNameAsTheSourceWritesIt) {
    const struct {
        const char* symbol;
        const char* shown;
    } cases[] = {
        {"main", "main"},                                                     // C names as they are
        {"_Z11SysCtlDelaym", "SysCtlDelay"},                                  // parameters cut
        {"_ZN12_GLOBAL__N_119I2C3_wait_till_doneEv", "I2C3_wait_till_done"},  // file-local function
        {"_ZN7lumapad5pauseE", "lumapad::pause"},                             // a variable in a namespace
        {"_ZNK3sim5Board3netENS_5PinIdE", "sim::Board::net"},                 // const member function
        {"_Z5applyPFviEi", "apply"},                                          // a parameter with parentheses
        {"_ZN12_GLOBAL__N_15countE", "count"},                                // file-local variable
        {"_Zbogus", "_Zbogus"},                                               // not a valid mangled name
    };
    for (const auto& c : cases) EXPECT_EQ(displayName(c.symbol), c.shown) << c.symbol;
}

}  // namespace
}  // namespace sim
