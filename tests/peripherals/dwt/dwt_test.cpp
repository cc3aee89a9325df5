// The DWT: its register contract, the cycle counter gated by DEMCR.TRCENA and CYCCNTENA, and
// privilege.
#include "sim/peripherals/dwt/dwt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/dwt.h"
#include "board/regs/scb.h"
#include "sim/peripherals/scs/scs.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// The Dwt is attached to a SystemControlSpace before any register is touched, because its accesses
// are judged there. These rows check register storage only; counting and privilege have their own
// tests below.
TEST(DwtTest, RegisterContract) {
    Clock clock;
    ChipClocks clocks{clock};
    SystemControlSpace scs{clock, clocks};
    std::vector<ExpectedRegister> rows{
        {"DWT_CTRL", DWT_CTRL, 0x40000000, 0x007F1FFF},  // NUMCOMP 4, nothing enabled
        {"DWT_CYCCNT", DWT_CYCCNT, 0, 0xFFFFFFFF},
        {"DWT_CPICNT", DWT_CPICNT, 0, 0xFF},
        {"DWT_EXCCNT", DWT_EXCCNT, 0, 0xFF},
        {"DWT_SLEEPCNT", DWT_SLEEPCNT, 0, 0xFF},
        {"DWT_LSUCNT", DWT_LSUCNT, 0, 0xFF},
        {"DWT_FOLDCNT", DWT_FOLDCNT, 0, 0xFF},
        {"DWT_PCSR", DWT_PCSR, 0xFFFFFFFF, 0, Kind::ReadOnly},
        {"DWT_COMP0", 0x020, 0, 0xFFFFFFFF},
        {"DWT_MASK0", 0x024, 0, 0x1F},
        {"DWT_FUNCTION0", 0x028, 0, 0xCAF},  // CYCMATCH
        {"DWT_COMP1", 0x030, 0, 0xFFFFFFFF},
        {"DWT_MASK1", 0x034, 0, 0x1F},
        {"DWT_FUNCTION1", 0x038, 0x200, 0xFFD2F},  // LNK1ENA; DATAVADDR0/1 and DATAVMATCH
        {"DWT_COMP2", 0x040, 0, 0xFFFFFFFF},
        {"DWT_MASK2", 0x044, 0, 0x1F},
        {"DWT_FUNCTION2", 0x048, 0, 0xC2F},
        {"DWT_COMP3", 0x050, 0, 0xFFFFFFFF},
        {"DWT_MASK3", 0x054, 0, 0x1F},
        {"DWT_FUNCTION3", 0x058, 0, 0xC2F},
        {"DWT_PID4", 0xFD0, 0x04, 0, Kind::ReadOnly},
        {"DWT_PID5", 0xFD4, 0x00, 0, Kind::ReadOnly},
        {"DWT_PID6", 0xFD8, 0x00, 0, Kind::ReadOnly},
        {"DWT_PID7", 0xFDC, 0x00, 0, Kind::ReadOnly},
        {"DWT_PID0", 0xFE0, 0x02, 0, Kind::ReadOnly},
        {"DWT_PID1", 0xFE4, 0xB0, 0, Kind::ReadOnly},
        {"DWT_PID2", 0xFE8, 0x3B, 0, Kind::ReadOnly},
        {"DWT_PID3", 0xFEC, 0x00, 0, Kind::ReadOnly},
        {"DWT_CID0", 0xFF0, 0x0D, 0, Kind::ReadOnly},
        {"DWT_CID1", 0xFF4, 0xE0, 0, Kind::ReadOnly},
        {"DWT_CID2", 0xFF8, 0x05, 0, Kind::ReadOnly},
        {"DWT_CID3", 0xFFC, 0xB1, 0, Kind::ReadOnly},
    };
    // The factory hands over a new, already attached Dwt on each call. It captures clock and scs
    // by reference, so both are locals of the test and not of the lambda.
    expectRegisterContract(
        [&] {
            auto dwt = std::make_unique<Dwt>(clock);
            dwt->attach(scs);
            return dwt;
        },
        rows);
}

// The members are built in the order they are declared, and each takes references to earlier ones,
// so that order must stay. The constructor body runs after all of them, when scs is ready to be
// attached.
class CycleCounter : public ::testing::Test {
protected:
    CycleCounter() { dwt.attach(scs); }

    // scs.write takes an offset within its own region while DEMCR is a full address, hence the
    // subtraction. Both helpers write the whole register, so any other bit in it is cleared.
    void trace(bool on) { scs.write(DEMCR - SCS_BASE, on ? DEMCR_TRCENA : 0); }
    void enable(bool on) { dwt.write(DWT_CTRL, on ? DWT_CTRL_CYCCNTENA : 0); }
    std::uint32_t count() { return dwt.read(DWT_CYCCNT); }

    Clock clock;
    ChipClocks clocks{clock};
    SystemControlSpace scs{clock, clocks};
    Dwt dwt{clock};
};

TEST_F(CycleCounter, CountsOnlyWhileTraceAndTheCounterAreBothEnabled) {
    // The rows go through the four combinations of the two enables on one shared fixture. The last
    // one alone lets the count move.
    const struct {
        bool trcena, cyccntena;
        std::uint32_t after1000;
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "TRCENA " << c.trcena << ", CYCCNTENA " << c.cyccntena);
        trace(c.trcena);
        enable(c.cyccntena);
        // Zeroing after the switches are set makes each row measure its own 1000 cycles and
        // nothing left over from the row before.
        dwt.write(DWT_CYCCNT, 0);
        clock.advanceByCycles(1000);
        EXPECT_EQ(count(), c.after1000);
        EXPECT_EQ(dwt.readIsSteady(DWT_CYCCNT), c.after1000 == 0) << "a running count follows the clock";
    }
}

// The running stretches add up to 300 + 20 + 5 = 325 cycles; the two stopped stretches of 50 must
// not show.
TEST_F(CycleCounter, KeepsItsCountWhileStoppedAndGoesOnFromIt) {
    trace(true);
    enable(true);
    clock.advanceByCycles(300);
    enable(false);  // stopped by the counter's own enable
    clock.advanceByCycles(50);
    EXPECT_EQ(count(), 300u);
    enable(true);
    clock.advanceByCycles(20);
    trace(false);  // stopped by DEMCR
    clock.advanceByCycles(50);
    EXPECT_EQ(count(), 320u);
    // CYCCNTENA has stayed set since the second enable, so TRCENA alone is enough to resume.
    trace(true);
    clock.advanceByCycles(5);
    EXPECT_EQ(count(), 325u);
    EXPECT_EQ(dwt.read(DWT_CTRL), 0x40000000 | DWT_CTRL_CYCCNTENA) << "NUMCOMP stays 4";
}

TEST_F(CycleCounter, AWrittenCountGoesOnFromTheValueAndWrapsAt32Bits) {
    trace(true);
    enable(true);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    dwt.write(DWT_CYCCNT, 0xFFFFFFF0);
    clock.advanceByCycles(0x20);
    EXPECT_EQ(count(), 0x10u);
}

TEST_F(CycleCounter, ResetStopsAndClearsIt) {
    trace(true);
    enable(true);
    clock.advanceByCycles(100);
    scs.reset();  // DEMCR back to 0
    dwt.reset();
    // These cycles would show in the count if either reset had left the counter running.
    clock.advanceByCycles(100);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(dwt.read(DWT_CTRL), 0x40000000u);
}

TEST_F(CycleCounter, UnprivilegedAccessesAreRefusedThroughTheSystemControlSpace) {
    bool privileged = true;
    // The callback reads the local by reference, so flipping the variable changes the verdict on
    // the accesses that follow.
    scs.privilegeFrom([&] { return privileged; });
    std::vector<std::pair<std::uint32_t, bool>> denied;
    const Subscription watching =
        scs.deniedAccess.subscribe([&](std::uint32_t address, bool write) { denied.emplace_back(address, write); });
    // DEMCR is written while still privileged, so this access adds nothing to the denied list.
    trace(true);
    privileged = false;
    enable(true);
    EXPECT_EQ(dwt.read(DWT_CTRL), 0u);
    // Asking for steadiness without privilege gives false but is not reported: the list below
    // holds just the write and the read.
    EXPECT_FALSE(dwt.readIsSteady(DWT_CTRL));
    privileged = true;
    EXPECT_EQ(dwt.read(DWT_CTRL), 0x40000000u) << "the unprivileged write had no effect";
    // Denials carry the full address, DWT_BASE plus the offset, and arrive in the order of the
    // accesses.
    EXPECT_EQ(denied,
              (std::vector<std::pair<std::uint32_t, bool>>{{DWT_BASE + DWT_CTRL, true}, {DWT_BASE + DWT_CTRL, false}}));
}

}  // namespace
}  // namespace sim
